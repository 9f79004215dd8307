#pragma once

#include <QString>
#include <exception>
#include <string>

namespace pictavo {

// The base of every error the application throws. It carries an English diagnostic for the log
// (`what()`) and a description in the user's language for alerts and toasts.
class Error : public std::exception {
public:
    // `diagnostic` is English and goes to DebugLog; `localized` is shown to the user (the
    // diagnostic stands in when it is empty).
    explicit Error(std::string diagnostic, QString localized = {});

    const char *what() const noexcept override { return diagnostic_.c_str(); }
    virtual QString localizedDescription() const;

protected:
    void setDiagnostic(std::string diagnostic) { diagnostic_ = std::move(diagnostic); }

private:
    std::string diagnostic_;
    QString localized_;
};

} // namespace pictavo
