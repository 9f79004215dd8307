#pragma once

// Internal to the portal back end: receives one request's Response signal.

#include <QObject>
#include <QVariantMap>

namespace pictavo::Portal {

class PortalResponse : public QObject {
    Q_OBJECT
public:
    bool answered = false;
    uint code = 2;
    QVariantMap results;

public slots:
    void onResponse(uint response, const QVariantMap &answer) {
        if (answered)
            return;
        answered = true;
        code = response;
        results = answer;
        emit done();
    }

signals:
    void done();
};

} // namespace pictavo::Portal
