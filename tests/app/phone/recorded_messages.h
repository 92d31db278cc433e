#pragma once

#include "app/phone_documents.h"

#include <string>
#include <vector>

namespace quillon::app {

// The message boxes a test would have seen, in order.
class RecordedMessages final : public PhoneMessages {
public:
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowInformation(const std::string& text) override { information.push_back(text); }

    std::vector<std::string> errors;
    std::vector<std::string> information;
};

} // namespace quillon::app
