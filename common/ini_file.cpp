/*
 * Settings text is held as a flat list of lines, each with its raw text, a lower-cased key and a
 * flag for header or entry. A lookup finds the section's header first, then scans the entries
 * below it up to the next header. Writing changes or inserts single lines in that list, and
 * serialising joins it again, so untouched lines keep their text. The file-based class holds only
 * a path and loads the document anew on each call.
 */
#include "common/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

#include "common/cp1252_table.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/safe_file.h"

namespace kvo {

namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);

// Changes only A to Z, whatever the locale; bytes above 127 stay as they are, so accented letters
// still compare by case.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The result is a view into the caller's text, which must outlive it.
std::string_view Trim(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

}  // namespace

// Blank lines are kept as lines, but a line end at the very end adds none: "a", CR LF, CR LF, "b"
// gives "a", "" and "b".
IniDocument IniDocument::Parse(std::string_view content) {
    IniDocument doc;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = content.size();
        Line line;
        line.text = std::string(content.substr(start, end - start));
        const std::string_view t = Trim(line.text);
        // Tested before the "=", so "[a=b]" is a header and not an entry.
        if (!t.empty() && t.front() == '[') {
            const auto close = t.find(']');
            line.isSection = true;
            // "[ Main ]" gives the key "main"; without a "]" the rest of the line is the name.
            line.key = Lower(
                Trim(t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1)));
        } else if (const auto eq = line.text.find('='); eq != std::string::npos) {
            line.isEntry = true;
            // The position of "=" counts from the start of the untrimmed line, so the cut is made
            // there and trimmed afterwards: " Port = 5" gives "port".
            line.key = Lower(Trim(std::string_view(line.text).substr(0, eq)));
        }
        doc.lines_.push_back(std::move(line));
        start = end;
        if (start < content.size()) {
            // CR LF must be skipped as one end, or each such line would be followed by an empty
            // one.
            const bool crlf =
                content[start] == '\r' && start + 1 < content.size() && content[start + 1] == '\n';
            start += crlf ? 2 : 1;
        }
    }
    return doc;
}

IniDocument IniDocument::Load(const std::filesystem::path& path) {
    std::error_code ec;
    // Only a clear "does not exist" gives the empty document; when the check itself fails, the
    // path goes on to the stricter steps below.
    if (!std::filesystem::exists(path, ec) && !ec) return {};
    RequireRegularFile(path);
    std::ifstream in(path, std::ios::binary);
    std::string content;
    if (in) content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        const int err = errno;
        throw IoError("Cannot read file " + path.string() +
                      (err != 0 ? ": " + SystemErrorText(err) : ""));
    }
    // A file saved as UTF-8 with its byte-order mark (as some editors do) is read as UTF-8 and
    // held as the 8-bit text the probes speak; a character that has no place there is refused
    // with its line.
    if (content.rfind("\xEF\xBB\xBF", 0) == 0) {
        std::string text;
        std::size_t bad = 0;
        const std::string_view utf8 = std::string_view(content).substr(3);
        if (!Utf8ToCp1252(utf8, text, bad)) {
            const auto line = 1 + std::count(utf8.begin(), utf8.begin() + bad, '\n');
            throw ConversionError("File " + path.string() + ", line " + std::to_string(line) +
                                  ": a character that the probe's text (Windows-1252) cannot "
                                  "hold, or that is no UTF-8");
        }
        return Parse(text);
    }
    return Parse(content);
}

IniDocument IniDocument::LoadForUpdate(const std::filesystem::path& path) {
    IniDocument doc = Load(path);
    // A file that holds text but no section (a data file, a binary file) is no settings file:
    // updating it would rewrite it whole, line ends and all.
    bool hasText = false, hasSection = false, binary = false;
    for (const Line& line : doc.lines_) {
        binary = binary || line.text.find('\0') != std::string::npos;
        hasSection = hasSection || line.isSection;
        hasText = hasText || line.text.find_first_not_of(" \t") != std::string::npos;
    }
    // A missing, empty or blank file passes, so a first write can create its section. A NUL byte
    // refuses the file even when it has sections.
    if (binary || (hasText && !hasSection)) {
        throw IoError("File " + path.string() +
                      " is not a settings or parameter file (it has no [section]): it was left "
                      "as it was; choose another file");
    }
    return doc;
}

bool IniDocument::HasSection(std::string_view section) const {
    return FindSection(Lower(section)) != npos;
}

// Expects the name already lower-cased, as the stored keys are. With duplicate sections the first
// one wins.
std::size_t IniDocument::FindSection(std::string_view sectionLower) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].isSection && lines_[i].key == sectionLower) return i;
    }
    return npos;
}

// Stops at the next header, so entries under a later section of the same name are not found.
std::size_t IniDocument::FindEntry(std::size_t header, std::string_view nameLower) const {
    for (std::size_t i = header + 1; i < lines_.size() && !lines_[i].isSection; ++i) {
        if (lines_[i].isEntry && lines_[i].key == nameLower) return i;
    }
    return npos;
}

bool IniDocument::HasEntry(std::string_view section, std::string_view name) const {
    const auto header = FindSection(Lower(section));
    return header != npos && FindEntry(header, Lower(Trim(name))) != npos;
}

std::string IniDocument::ReadString(std::string_view section, std::string_view name,
                                    std::string_view defaultValue) const {
    const auto header = FindSection(Lower(section));
    if (header == npos) return std::string(defaultValue);
    const auto entry = FindEntry(header, Lower(Trim(name)));
    if (entry == npos) return std::string(defaultValue);
    const std::string& text = lines_[entry].text;
    // An entry line has a "=" by construction, so the search succeeds. "Name=a=b" gives "a=b", and
    // "Name=" gives an empty text, not the default.
    return text.substr(text.find('=') + 1);
}

std::int64_t IniDocument::ReadInteger(std::string_view section, std::string_view name,
                                      std::int64_t defaultValue) const {
    std::int64_t v = 0;
    // The empty default does not parse as an integer, so a missing entry ends in the default just
    // as a malformed one does: " 42 " gives 42, "4.2" the default.
    return TryParseInteger(ReadString(section, name, ""), v) ? v : defaultValue;
}

void IniDocument::WriteString(std::string_view section, std::string_view name,
                              std::string_view value) {
    const std::string nameLower = Lower(Trim(name));
    std::size_t header = FindSection(Lower(section));
    // A new header goes to the end of the list, so the entry added below becomes the last line.
    if (header == npos) {
        Line h;
        h.text.reserve(section.size() + 2);
        h.text.append(1, '[').append(section).append(1, ']');
        h.key = Lower(section);
        h.isSection = true;
        lines_.push_back(std::move(h));
        header = lines_.size() - 1;
    }
    Line entry;
    entry.isEntry = true;
    entry.key = nameLower;
    const std::size_t existing = FindEntry(header, nameLower);
    if (existing != npos) {
        // Keep the name as the file spells it.
        const std::string& old = lines_[existing].text;
        // Keeps everything up to and including the "=": "Port = 5" set to "7" becomes "Port =7".
        // The new text must be complete before the next statement replaces the line it is copied
        // from.
        entry.text = old.substr(0, old.find('=') + 1) + std::string(value);
        lines_[existing] = std::move(entry);
        return;
    }
    entry.text.append(name).append(1, '=').append(value);
    // After the section's last non-blank line, so that blank separators stay between sections.
    std::size_t insertAt = header + 1;
    // With "[A]", "x=1", "" and "[B]" at 0 to 3, the new entry goes to 2, ahead of the blank line.
    // A section with nothing but blank lines gets it right below its header.
    for (std::size_t i = header + 1; i < lines_.size() && !lines_[i].isSection; ++i) {
        if (!Trim(lines_[i].text).empty()) insertAt = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(entry));
}

void IniDocument::WriteInteger(std::string_view section, std::string_view name,
                               std::int64_t value) {
    WriteString(section, name, std::to_string(value));
}

// The last line gets its CR LF too, even if the file had none there.
std::string IniDocument::Serialize() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.text;
        out += "\r\n";
    }
    return out;
}

// Writes the text as held in memory, so a file loaded as UTF-8 is saved as 8-bit text without its
// byte-order mark.
void IniDocument::Save(const std::filesystem::path& path) const {
    WriteFileSafely(path, Serialize());
}

std::string IniFile::ReadString(std::string_view section, std::string_view name,
                                std::string_view defaultValue) const {
    // Reads and parses the whole file for one value; for many values, load one document and query
    // that.
    return IniDocument::Load(path_).ReadString(section, name, defaultValue);
}

std::int64_t IniFile::ReadInteger(std::string_view section, std::string_view name,
                                  std::int64_t defaultValue) const {
    return IniDocument::Load(path_).ReadInteger(section, name, defaultValue);
}

void IniFile::WriteString(std::string_view section, std::string_view name, std::string_view value) {
    // Throws before anything is saved, so a refused or unreadable file is not touched.
    IniDocument doc = IniDocument::LoadForUpdate(path_);
    doc.WriteString(section, name, value);
    doc.Save(path_);
}

void IniFile::WriteInteger(std::string_view section, std::string_view name, std::int64_t value) {
    WriteString(section, name, std::to_string(value));
}

}  // namespace kvo
