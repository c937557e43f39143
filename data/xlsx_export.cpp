/*
 * Builds the XML parts of an Excel workbook from a store and its header block and streams them
 * into a zip archive. The small parts are made whole as strings; the measurement rows are cut into
 * chunks that RunParts formats and compresses, while its done callback appends the results in row
 * order. The number of sheets is settled first, because the content types, the workbook and its
 * relationships name each sheet and are written before the rows. Sheet file 1 is the header and
 * measurement sheet i is file i + 2, a numbering these parts share.
 */
#include "data/xlsx_export.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/cp1252_table.h"
#include "common/errors.h"
#include "common/parts.h"
#include "common/safe_file.h"
#include "data/conversion_export.h"
#include "data/zip_writer.h"

namespace kvo {

namespace {

// Rows formatted and compressed as one unit, which becomes one piece of the zip entry. A full
// sheet of 1,048,575 rows makes 256 chunks, the last of 4095 rows.
constexpr std::size_t kChunkRows = 4096;

// The characters a spreadsheet cell holds.
constexpr std::size_t kMaxCellCharacters = 32767;

// Text for an XML element: UTF-8, the five special characters escaped, the control characters
// XML cannot carry written as the spreadsheet format's "_xHHHH_" (an "_x" of the text itself
// escaped as "_x005F_", so that it reads back as it was), cut at the characters a cell holds.
// `cut` is set when the text was longer.
std::string XmlText(std::string_view cp1252, bool* cut = nullptr) {
    const std::string utf8 = Cp1252ToUtf8(cp1252);
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char ch = utf8[i];
        const auto c = static_cast<unsigned char>(ch);
        // UTF-8 continuation bytes (10xxxxxx) are not counted, so the cut falls before the first
        // byte of a character and never inside one. An entity such as "&amp;" counts as the one
        // character it stands for. Character 32,767 is still written; the next one ends the loop.
        if ((c & 0xC0) != 0x80 && ++characters > kMaxCellCharacters) {
            if (cut) *cut = true;
            break;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '_': {
                // "_x" + four hex digits + "_" would read back as an escape.
                const std::string_view rest = std::string_view(utf8).substr(i);
                // The length is tested first, since rest[6] is read. For a text "_x000D_" the
                // first underscore becomes "_x005F_" and the other characters follow as they are,
                // giving "_x005F_x000D_"; "_x12" is too short to be an escape and keeps its plain
                // underscore.
                const bool looksEscaped =
                    rest.size() >= 7 && rest[1] == 'x' && rest[6] == '_' &&
                    std::all_of(rest.begin() + 2, rest.begin() + 6, [](char h) {
                        // isxdigit is undefined for negative values, which bytes of multi-byte
                        // characters are where char is signed.
                        return std::isxdigit(static_cast<unsigned char>(h));
                    });
                out += looksEscaped ? "_x005F_" : "_";
                break;
            }
            default:
                // Bytes of multi-byte characters are 0x80 or more and pass unchanged. A carriage
                // return is escaped although XML allows it, because an XML parser would turn a raw
                // one into a line feed.
                if (c >= 0x20 || c == '\t' || c == '\n') {
                    out += ch;
                } else {
                    // Exactly "_x", four digits, "_" and the closing zero: c is below 0x20 here,
                    // so four digits are enough (13 gives "_x000D_").
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "_x%04X_", c);
                    out += escape;
                }
        }
    }
    return out;
}

// Appends one cell with its text inline, so the workbook needs no shared string table. The cell
// carries no reference, so its column follows from the order of the calls within a row. Without
// xml:space="preserve" leading and trailing blanks could be lost. Style 2 is the bold entry of
// kStyles.
void TextCell(std::string& xml, std::string_view cp1252, bool bold = false, bool* cut = nullptr) {
    xml += bold ? "<c t=\"inlineStr\" s=\"2\"><is><t xml:space=\"preserve\">"
                : "<c t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    xml += XmlText(cp1252, cut);
    xml += "</t></is></c>";
}

// The shortest text that reads back as the same double; whole values (the counters, the
// status bits) by the quicker integer conversion.
char* PutNumber(char* p, double v) {
    // Below 1e15 a whole double converts to a 64-bit integer without loss. The caller must have 32
    // bytes free at p; the longest shortest-form double takes 24, as in
    // "-1.7976931348623157e+308".
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return std::to_chars(p, p + 32, static_cast<std::int64_t>(v)).ptr;
    return std::to_chars(p, p + 32, v).ptr;
}

// Opens a worksheet up to the point where rows follow; kSheetEnd closes it. The order of the
// elements is fixed by the format: views, then default row format, then columns, then data.
std::string SheetStart(const std::vector<double>& widths, bool frozen) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    if (frozen) {
        xml +=
            "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
            "activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\"/>"
            "</sheetView></sheetViews>";
    }
    xml += "<sheetFormatPr defaultRowHeight=\"15\"/><cols>";
    // Columns count from 1, and min = max makes each element cover a single column. The cast to
    // int drops the decimals std::to_string would add: 17.0 gives "17".
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const std::string col = std::to_string(i + 1);
        xml += "<col min=\"" + col + "\" max=\"" + col + "\" width=\"" +
               std::to_string(static_cast<int>(widths[i])) + "\" customWidth=\"1\"/>";
    }
    return xml + "</cols><sheetData>";
}

constexpr std::string_view kSheetEnd = "</sheetData></worksheet>";

// The labelled header, one field a row: label, value (both as text).
std::string HeaderSheet(const ParameterBlock& block, int n, const FieldLabels& labels,
                        const std::function<void(const std::string&)>& warning) {
    std::string xml = SheetStart({40, 40}, false);
    std::size_t row = 1;
    // Unit 0 and units 1 to n, so the sheet has (n + 1) * kFieldCount rows.
    for (int u = 0; u <= n; ++u) {
        for (int i = 0; i < kFieldCount; ++i) {
            std::string label = labels.Of(u, i);
            while (!label.empty() && (label.back() == '\t' || label.back() == ' '))
                label.pop_back();
            xml += "<row r=\"" + std::to_string(row++) + "\">";
            TextCell(xml, label);
            bool cut = false;
            TextCell(xml, block.Field(u, i), false, &cut);
            // The shortened value is already in the sheet; the warning only reports it, and may be
            // an empty function. The field is named by its key, followed by the unit number for
            // units above 0.
            if (cut && warning) {
                std::string key(KeyOf(u, i));
                if (u > 0) key += std::to_string(u);
                warning("The value of " + key + " is longer than the " +
                        std::to_string(kMaxCellCharacters) +
                        " characters a spreadsheet cell holds: the workbook has its beginning");
            }
            xml += "</row>";
        }
    }
    return xml + std::string(kSheetEnd);
}

// The measurement rows [k0, k1) of the store, numbered from `firstRow` in their sheet.
class MeasurementRows {
  public:
    // Keeps a reference to the store, which must outlive this object. The columns stay in the
    // order given, which has to be the order of the heading cells; a slot of 0 is asked for as
    // slot 1.
    MeasurementRows(const MeasurementStore& store, const std::vector<CalculatedColumn>& columns)
        : store_(store) {
        for (const CalculatedColumn& c : columns)
            columns_.push_back({c.channel, c.slot == 0 ? 1 : c.slot});
    }

    // The most bytes a row of `columns` calculated columns takes.
    static std::size_t RowBound(std::size_t columns) { return (columns + 2) * 48 + 64; }

    // The XML of the rows, in a buffer of this thread's that is kept between calls (a fresh
    // one would be zeroed page by page); valid until the thread's next call.
    std::string_view Format(std::size_t k0, std::size_t k1, std::size_t firstRow) const {
        // "<c><v>" + 24 digits + "</v></c>" per cell, and the row's own tags.
        const std::size_t perRow = RowBound(columns_.size());
        // Shared by all calls on the same thread, whatever the object, so concurrent calls on
        // different threads do not disturb one another.
        thread_local std::vector<char> buffer;
        // The writes below do not check for the buffer's end, so RowBound must cover the longest
        // row. A date cell takes at most 44 bytes of its 48, and the row's tags with a 20-digit
        // number 36 of the 64. With 10 calculated columns a row is allowed 640 bytes. A longer tag
        // or a new cell here needs a larger bound.
        if (buffer.size() < (k1 - k0) * perRow) buffer.resize((k1 - k0) * perRow);
        char* p = buffer.data();
        auto put = [&p](std::string_view s) {
            std::copy(s.begin(), s.end(), p);
            p += s.size();
        };
        const std::size_t width = columns_.size();
        thread_local std::vector<double> table;
        table.resize((k1 - k0) * width);
        // The values are fetched in one call for the whole chunk; column j of row k is then read
        // at (k - k0) * width + j.
        store_.CopyRows(columns_, k0, k1 - k0, table.data());
        for (std::size_t k = k0; k < k1; ++k) {
            const double* row = &table[(k - k0) * width];
            put("<row r=\"");
            p = std::to_chars(p, p + 24, firstRow + (k - k0)).ptr;
            put("\"><c><v>");
            // The index in the store, which runs on from sheet to sheet, unlike the row number
            // before it.
            p = std::to_chars(p, p + 24, k).ptr;
            // Timestamps count seconds from 30/12/1899, the day the workbook's serials start.
            put("</v></c><c s=\"1\"><v>");
            // A serial is in days, with the time as a fraction: 3,155,889,600 seconds are 36526.5,
            // noon on 1 January 2000. Style 1 makes the cell show as a date.
            p = PutNumber(p, static_cast<double>(store_.Timestamp(k)) / 86400.0);
            put("</v></c>");
            for (std::size_t j = 0; j < width; ++j) {
                put("<c><v>");
                p = PutNumber(p, row[j]);
                put("</v></c>");
            }
            put("</row>");
        }
        // Only the bytes written by this call: the buffer is usually longer and may hold rows of
        // an earlier one.
        return {buffer.data(), static_cast<std::size_t>(p - buffer.data())};
    }

  private:
    const MeasurementStore& store_;
    std::vector<MeasurementStore::Sequence> columns_;
};

// `sheets` counts the header sheet too. Each sheet needs its own override, as the default for
// "xml" would declare it plain application/xml.
std::string ContentTypes(std::size_t sheets) {
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    for (std::size_t i = 1; i <= sheets; ++i) {
        x += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i) +
             ".xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    return x + "</Types>";
}

// The entry point of the package: a reader follows this relationship to find the workbook part.
constexpr std::string_view kRootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";

// The names go into the attribute unescaped, so they must hold no XML special characters.
// activeTab counts from 0: the workbook opens on its second sheet, which therefore has to exist.
std::string Workbook(const std::vector<std::string>& names) {
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<bookViews><workbookView activeTab=\"1\"/></bookViews><sheets>";
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        x += "<sheet name=\"" + names[i] + "\" sheetId=\"" + id + "\" r:id=\"rId" + id + "\"/>";
    }
    return x + "</sheets></workbook>";
}

// Resolves the rId numbers that Workbook gives its sheets. The styles take the number after the
// last sheet, so that it collides with none: with 2 sheets they are rId3.
std::string WorkbookRels(std::size_t sheets) {
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t i = 1; i <= sheets; ++i) {
        const std::string id = std::to_string(i);
        x += "<Relationship Id=\"rId" + id +
             "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
             "worksheet\" Target=\"worksheets/sheet" +
             id + ".xml\"/>";
    }
    return x + "<Relationship Id=\"rId" + std::to_string(sheets + 1) +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
           "styles\" Target=\"styles.xml\"/></Relationships>";
}

// Styles: 0 plain, 1 date-time, 2 bold (the heading).
constexpr std::string_view kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy hh:mm\"/></numFmts>"
    "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
    "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "</cellStyleXfs><cellXfs count=\"3\">"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
    "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
    "</cellStyles></styleSheet>";

}  // namespace

void ExportWorkbook(const std::filesystem::path& dest, const MeasurementStore& store,
                    const ParameterBlock& block, const FieldLabels& labels,
                    const std::array<std::string, kChannelCount>& channelNames,
                    const ProgressCallback& progress, std::size_t rowsPerSheet,
                    const std::function<void(const std::string&)>& warning) {
    const int n = block.SensorCount();
    const std::size_t count = store.Count();
    const auto columns = CalculatedColumns(n, channelNames);
    // A limit of 0 is raised to 1, since the count is divided by it below.
    const std::size_t perSheet = std::max<std::size_t>(1, rowsPerSheet);
    // Rounded up: with the default limit 1,048,576 rows need two sheets. An empty store still gets
    // one sheet with the heading alone, the one Workbook makes active.
    const std::size_t measurementSheets =
        std::max<std::size_t>(1, (count + perSheet - 1) / perSheet);
    std::vector<std::string> names = {"Header"};
    for (std::size_t i = 0; i < measurementSheets; ++i)
        names.push_back(i == 0 ? std::string("Measurements")
                               : "Measurements (" + std::to_string(i + 1) + ")");

    // The zip writes into `out`, so `out` is declared first and committed only after the zip's
    // directory has been written.
    SafeFileWriter out(dest);
    ZipWriter zip(out);
    zip.AddEntry("[Content_Types].xml", ContentTypes(names.size()));
    zip.AddEntry("_rels/.rels", kRootRels);
    zip.AddEntry("xl/workbook.xml", Workbook(names));
    zip.AddEntry("xl/_rels/workbook.xml.rels", WorkbookRels(names.size()));
    zip.AddEntry("xl/styles.xml", kStyles);
    zip.AddEntry("xl/worksheets/sheet1.xml", HeaderSheet(block, n, labels, warning));

    // The heading row and the widths that fit it.
    std::vector<double> widths = {8, 17};
    std::string heading = "<row r=\"1\">";
    TextCell(heading, "#Meas", true);
    TextCell(heading, "Date/Hour", true);
    for (const CalculatedColumn& c : columns) {
        TextCell(heading, c.heading, true);
        // Two characters of margin, kept between 10 and 40: a heading of 3 characters gives 10,
        // one of 20 gives 22, one of 60 gives 40.
        widths.push_back(std::clamp<double>(static_cast<double>(c.heading.size()) + 2, 10, 40));
    }
    heading += "</row>";

    // One object serves all the threads: Format changes no member, and its work buffers belong to
    // the calling thread.
    const MeasurementRows rows(store, columns);
    // Counted over all the sheets, so that the percentage does not start again with each.
    std::size_t written = 0;
    for (std::size_t sheet = 0; sheet < measurementSheets; ++sheet) {
        const std::size_t k0 = sheet * perSheet;
        const std::size_t k1 = std::min(count, k0 + perSheet);
        const std::string top = SheetStart(widths, true) + heading;
        // An upper bound of the sheet's text: the rows at most as long as their buffer.
        const std::uint64_t bound =
            top.size() + kSheetEnd.size() +
            static_cast<std::uint64_t>(k1 - k0) * MeasurementRows::RowBound(columns.size());
        // The bound must be given before the rows are made, because the entry's header goes to the
        // file first.
        zip.BeginEntry("xl/worksheets/sheet" + std::to_string(sheet + 2) + ".xml", bound);
        // Not the last piece: the heading, the chunks and the closing tags form a single
        // compressed stream, which only the closing piece ends.
        zip.AddPiece(Deflate(top, false));
        // Chunks of rows formatted and compressed on the cores, written in order here.
        const std::size_t chunks = (k1 - k0 + kChunkRows - 1) / kChunkRows;
        // One slot per chunk: a worker fills only its own, and the done callback empties it.
        std::vector<DeflatedPiece> pieces(chunks);
        PartsOptions options;
        options.ahead = CoreCount() + 1;
        options.done = [&](std::size_t p) {
            // The pieces must arrive in row order, as their bytes are simply joined and AddPiece
            // extends the entry's CRC with each.
            zip.AddPiece(pieces[p]);
            // Moved out to be freed: assigning an empty string would keep its buffer.
            const DeflatedPiece gone = std::move(pieces[p]);
            // The last chunk may be short: of 10,000 rows in a sheet, the third chunk adds 1808.
            written += std::min(kChunkRows, k1 - (k0 + p * kChunkRows));
            if (progress && count > 0) progress(static_cast<int>(written * 100 / count));
        };
        RunParts(
            chunks,
            [&](std::size_t p, const PartStop&) {
                const std::size_t a = k0 + p * kChunkRows;
                const std::size_t b = std::min(k1, a + kChunkRows);
                // Row 1 is the heading, so chunk 0 starts at row 2 and chunk 1 at row 4098.
                // Deflate reads the view on the same thread before Format can run there again.
                pieces[p] = Deflate(rows.Format(a, b, 2 + (a - k0)), false);
            },
            options);
        // Ends the compressed stream, so it must follow the last chunk; in a store without rows it
        // comes right after the heading.
        zip.AddPiece(Deflate(kSheetEnd, true));
        zip.EndEntry();
    }
    zip.Finish();
    out.Commit();
    // The only report for an empty store, where no chunk has run.
    if (progress) progress(100);
}

}  // namespace kvo
