// The recording test double of the operator seam.
#include "velbend/common/operator.h"

namespace velbend {

// Every call is recorded before it is answered, so `messages` holds every call even when no answer
// is queued. Queued answers are taken in call order. With none queued, YesNo gets Yes and both Ok
// and OkCancel get Ok.
MsgResult RecordingOperator::MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                    const std::string& title) {
    messages.push_back({text, title, buttons, icon});
    // The hook runs before the queue is read, so a handler may push onto msgAnswers to decide this
    // very call's answer.
    if (onMessage) onMessage(messages.back());
    if (!msgAnswers.empty()) {
        MsgResult r = msgAnswers.front();
        msgAnswers.pop_front();
        return r;
    }
    return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
}

// Prompt and title go into two vectors at the same index. A queued nullopt plays a cancel; with
// nothing queued the default text comes back as if accepted.
std::optional<std::string> RecordingOperator::InputBox(const std::string& prompt,
                                                       const std::string& title,
                                                       const std::string& defaultText) {
    prompts.push_back(prompt);
    promptTitles.push_back(title);
    if (!inputAnswers.empty()) {
        auto r = inputAnswers.front();
        inputAnswers.pop_front();
        return r;
    }
    return defaultText;
}

// The file dialogs record nothing. Open and Save draw from the one fileAnswers queue in call
// order, and an empty queue reads as a cancel.
std::optional<std::string> RecordingOperator::OpenFileDialog(const std::string& title,
                                                             const std::string& filter,
                                                             const std::string& defaultName) {
    if (!fileAnswers.empty()) {
        auto r = fileAnswers.front();
        fileAnswers.pop_front();
        return r;
    }
    return std::nullopt;
}

std::optional<std::string> RecordingOperator::SaveFileDialog(const std::string& title,
                                                             const std::string& filter,
                                                             const std::string& defaultName) {
    return OpenFileDialog(title, filter, defaultName);
}

}  // namespace velbend
