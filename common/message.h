#pragma once
// A text of the plain C++ libraries that may reach a user, kept as its English source (marked
// for the catalogue) and its arguments, so that the window that shows it can translate it
// whole: the arguments are put in after the translation. Contexts: kMessageContext.
//
// Mark every source where it is written, for lupdate:
//     throw IoError(Message(KVO_TR_NOOP("kvo::Messages", "Cannot read file %1"), {path}));
// An argument is a plain text (a path, a number, what a probe sent: never translated) or a
// message of its own (translated in turn).

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/translatable.h"

namespace kvo {

inline constexpr const char* kMessageContext = "kvo::Messages";

class Message;

// What may stand in place of "%1".."%9": a plain text or a message.
struct MessageArg;

class Message {
  public:
    Message() = default;
    // `source`: a text marked KVO_TR_NOOP("kvo::Messages", ...), "%1".."%9" for the arguments.
    // A text that may come from a catalogue-marked table or from below (a port's own words)
    // is looked up all the same: a text the catalogue does not hold shows as it is.
    Message(std::string source, std::initializer_list<MessageArg> args);
    explicit Message(std::string source) : text_(std::move(source)), translate_(true) {}
    // A text shown as it is (a probe's own words, a text from the operating system).
    static Message Plain(std::string text);

    // The English text, arguments put in (Windows-1252 bytes, as every library text).
    std::string English() const;
    bool empty() const { return text_.empty(); }

    // The parts, for the translation at the windows (common/translated_text.h).
    bool Translatable() const { return translate_; }
    const std::string& Text() const { return text_; }  // the source, or the plain text
    const std::vector<Message>& Args() const { return args_; }

  private:
    std::string text_;
    bool translate_ = false;
    std::vector<Message> args_;
};

struct MessageArg {
    Message message;
    MessageArg(Message m) : message(std::move(m)) {}                            // NOLINT: implicit
    MessageArg(std::string text) : message(Message::Plain(std::move(text))) {}  // NOLINT
    MessageArg(std::string_view text) : message(Message::Plain(std::string(text))) {}  // NOLINT
    MessageArg(const char* text) : message(Message::Plain(text)) {}                    // NOLINT
    MessageArg(long long n) : message(Message::Plain(std::to_string(n))) {}            // NOLINT
    MessageArg(unsigned long long n) : message(Message::Plain(std::to_string(n))) {}   // NOLINT
    MessageArg(long n) : MessageArg(static_cast<long long>(n)) {}                      // NOLINT
    MessageArg(unsigned long n) : MessageArg(static_cast<unsigned long long>(n)) {}    // NOLINT
    MessageArg(int n) : MessageArg(static_cast<long long>(n)) {}                       // NOLINT
    MessageArg(unsigned n) : MessageArg(static_cast<unsigned long long>(n)) {}         // NOLINT
};

// Puts `args` in place of "%1".."%9" of `pattern` in one pass (an argument's own "%1" stays);
// a placeholder without its argument stays as it is. One routine for the English and the
// translated texts: `code` gives a character's code.
template <class Text, class Code>
Text FillPlaceholders(const Text& pattern, const std::vector<Text>& args, Code code) {
    Text out;
    const auto n = pattern.size();
    for (decltype(pattern.size()) i = 0; i < n; ++i) {
        if (code(pattern[i]) == '%' && i + 1 < n) {
            const int d = code(pattern[i + 1]) - '1';
            if (d >= 0 && d < 9 && static_cast<std::size_t>(d) < args.size()) {
                out += args[static_cast<std::size_t>(d)];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace kvo
