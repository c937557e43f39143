#pragma once
// Plain Windows profile files ("kvo.ini", ".par"): "[Section]" lines and raw "name=value"
// lines, 8-bit text kept as bytes. Section and entry names compare case-insensitively (ASCII);
// the value is everything after the first "=", unchanged. Writing updates entries in place
// and keeps every line the program does not write; lines end with CR LF on write.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kvo {

class IniDocument {
  public:
    IniDocument() = default;

    // Reads `path`. A missing file gives an empty document (every read then yields its
    // default), as the profile functions do; a file that exists and cannot be read (or is not a
    // regular file) throws IoError naming it, so that nothing is taken for defaults, and saving
    // never wipes, what could not be read.
    static IniDocument Load(const std::filesystem::path& path);
    // The same, for a read-modify-write; throws IoError for a file that holds text but no
    // section, or a NUL byte (a data file, a binary file), which an update would rewrite whole.
    static IniDocument LoadForUpdate(const std::filesystem::path& path);
    // Parses file content; accepts CR LF, LF or CR line ends.
    static IniDocument Parse(std::string_view content);

    std::string ReadString(std::string_view section, std::string_view name,
                           std::string_view defaultValue) const;
    // The entry as an integer; the default when missing or not a decimal integer.
    std::int64_t ReadInteger(std::string_view section, std::string_view name,
                             std::int64_t defaultValue) const;
    bool HasEntry(std::string_view section, std::string_view name) const;
    bool HasSection(std::string_view section) const;

    // Replaces the first entry of that name in the first section of that name; adds the
    // entry at the end of the section, or the section at the end of the document.
    void WriteString(std::string_view section, std::string_view name, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view name, std::int64_t value);

    // The document's text with CR LF line ends.
    std::string Serialize() const;
    // Writes the document safely: a failure leaves an existing file as it was. Throws IoError.
    void Save(const std::filesystem::path& path) const;

  private:
    struct Line {
        std::string text;  // the line as read, without its end
        std::string key;   // lower-cased name for entries, lower-cased section name for headers
        bool isSection = false;
        bool isEntry = false;
    };
    // Index of the header line of `section`, or npos.
    std::size_t FindSection(std::string_view sectionLower) const;
    // Index of the entry line in the section whose header is at `header`, or npos.
    std::size_t FindEntry(std::size_t header, std::string_view nameLower) const;

    std::vector<Line> lines_;
};

// One-shot access as the rest of the program uses it: each call reads (and a write rewrites)
// the file at `path`.
class IniFile {
  public:
    explicit IniFile(std::filesystem::path path) : path_(std::move(path)) {}
    const std::filesystem::path& Path() const { return path_; }

    std::string ReadString(std::string_view section, std::string_view name,
                           std::string_view defaultValue) const;
    std::int64_t ReadInteger(std::string_view section, std::string_view name,
                             std::int64_t defaultValue) const;
    void WriteString(std::string_view section, std::string_view name, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view name, std::int64_t value);

  private:
    std::filesystem::path path_;
};

}  // namespace kvo
