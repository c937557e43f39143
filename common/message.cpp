/*
 * Builds messages and renders their English text from the inside out: nested arguments first, then
 * the pattern around them.
 */
#include "common/message.h"

namespace kvo {

Message::Message(std::string source, std::initializer_list<MessageArg> args)
    : text_(std::move(source)), translate_(true) {
    args_.reserve(args.size());
    for (const MessageArg& a : args) args_.push_back(a.message);
}

Message Message::Plain(std::string text) {
    Message m;
    m.text_ = std::move(text);
    return m;
}

std::string Message::English() const {
    // A plain text returns untouched, so a "%1" within a path is not taken for a placeholder.
    if (!translate_ || args_.empty()) return text_;
    std::vector<std::string> args;
    args.reserve(args_.size());
    for (const Message& a : args_) args.push_back(a.English());
    return FillPlaceholders(text_, args,
                            [](char c) { return static_cast<int>(static_cast<unsigned char>(c)); });
}

}  // namespace kvo
