#pragma once

#include "control/commands/CloudFileService.h"

namespace pictavo {

// The file commands' cloud scope over the cloud's own calls, always in the personal space.
// Each call reads the stored token first: signed out, it fails at once with the not-signed-in
// text and nothing is sent. Failures carry the text users see, in their language.
class PersonalCloudFiles : public CloudFileService {
public:
    ListResult list(Deadline deadline) override;
    void createFolder(const std::string &path, Deadline deadline) override;
    void removeFolder(const std::string &path, Deadline deadline) override;
    void move(const std::string &id, const std::optional<std::string> &toFolder,
              Deadline deadline) override;
};

} // namespace pictavo
