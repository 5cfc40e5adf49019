// The HTML page, the XML document and its XSL stylesheet of the grid.
#include "reports/gridexport.h"

#include <filesystem>

#include "config/glodefs.h"
#include "config/programinfo.h"
#include "exchange/ixport.h"
#include "text/codepage.h"
#include "text/textutil.h"

namespace reports {

namespace {

// The comment character and the counter count are handed to IxportCreate; counters are only
// requested when an owner window is given.
constexpr char CommentChar = ';';
constexpr int ExportCounters = 5;
// A '&' this close to the cut end with no ';' after it is taken as a broken entity.
constexpr std::size_t MaxEntityLen = 8;  // "&ouml;" .. "&quot;" and the like

// The program's own name, Windows-1252.
const std::string kProgramName = "bokf\xF6ringstulo";

// Escaped for markup, then Swedish letters as named entities. The line
// cut comes later, so no piece is lost in the middle.
std::string HtmlText(const std::string& ansi) {
    // Each character is escaped on its own. A character that MarkupEscape changed (such as '&' to
    // "&amp;") is used as it is, so it is not passed through HtmlEntities again. Only unchanged
    // characters go on to HtmlEntities, and quotes are escaped as well.
    std::string out;
    for (char c : ansi) {
        const std::string escaped = MarkupEscape(std::string(1, c), true);
        out += escaped.size() > 1 ? escaped : text::HtmlEntities(escaped);
    }
    return out;
}

// A comment may not hold "--" nor end in "-": a "-" after a "-" gets a blank
// in between, and a trailing "-" one after it.
std::string CommentText(const std::string& ansi) {
    // For example, "a--b-" becomes "a- -b- ", and "---" becomes "- - -".
    std::string out;
    for (char c : ansi) {
        if (c == '-' && !out.empty() && out.back() == '-') out += ' ';
        out += c;
    }
    if (!out.empty() && out.back() == '-') out += ' ';
    return out;
}

// XML 1.0 allows no control characters but tab, CR and LF: they become blanks.
std::string XmlText(const std::string& ansi) {
    // Every byte below 0x20 except tab, CR and LF included, becomes a blank. Quotes are left
    // alone, since the text goes into element content.
    std::string clean = ansi;
    for (char& c : clean) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t') c = ' ';
    }
    return MarkupEscape(clean);
}

// Every line of the three exports passes through CutExportLine.
void add(std::vector<std::string>& lines, const std::string& line) { lines.push_back(CutExportLine(line)); }

std::string MakerMailText() { return settings::MakerMail; }

}  // namespace

// The double quote is escaped only when quotes is true, as attribute values need; the apostrophe
// is never escaped.
std::string MarkupEscape(const std::string& ansi, bool quotes) {
    std::string out;
    out.reserve(ansi.size());
    for (char c : ansi) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"':
                if (quotes) {
                    out += "&quot;";
                } else {
                    out += c;
                }
                break;
            default: out += c;
        }
    }
    return out;
}

// For example, a cut ending in "&oum" (the '&' four from the end, no ';') is shortened before the
// '&', while a complete "&amp;" near the end is kept. Only the last '&' is checked.
std::string CutExportLine(const std::string& line) {
    if (line.size() <= MaxIxportLineLen) return line;
    std::string cut = line.substr(0, MaxIxportLineLen);
    const std::size_t amp = cut.rfind('&');
    if (amp != std::string::npos && cut.size() - amp < MaxEntityLen && cut.find(';', amp) == std::string::npos) {
        cut.resize(amp);
    }
    return cut;
}

std::string MakerWebAddress() { return std::string("https://") + settings::MakerWebHost + "/"; }

// Row 0 becomes the grey heading row and rows 1.. plain cells. Every column up to columnCount is
// written, empty ones included.
std::vector<std::string> HtmlExportLines(const GridModel& grid) {
    const std::string caption = HtmlText(grid.caption());
    std::vector<std::string> lines;
    add(lines, "<HTML>");
    add(lines, "<HEAD>");
    add(lines, "<title> " + caption + "</title>");
    add(lines, "<meta name=\"generator\" content=\"deverudAvar\">");
    add(lines, "<meta name=\"description\" content=\"tulo publikation till internet f\xF6r idrottst\xE4vlingar mm\">");
    add(lines, "</HEAD>");
    add(lines, "<body alink=\"#ff00ff\" text=\"#000000\" link=\"#0000ff\" vlink=\"#008000\" bgcolor=\"#ffffff\">");
    add(lines, "<h1><b><font color=\"#000000\" face=\"Arial\">");
    add(lines, caption);
    add(lines, "</font></b></h1>");
    add(lines, "<table width=\"100%\" bgcolor=\"#ccccc0\" border=\"2\">");
    add(lines, "<tr>");
    for (int c = 0; c < grid.columnCount(); ++c) {
        add(lines,
            "<td bgcolor=\"#707070\" width=\"700*\"><font size=\"+1\" color=\"#FFFFFF\" face=\"Arial\"><b>" +
                HtmlText(grid.cell(c, 0)) + "</b></font></td>");
    }
    add(lines, "</tr>");
    for (int r = 1; r < grid.rowCount(); ++r) {
        add(lines, "<tr>");
        for (int c = 0; c < grid.columnCount(); ++c) add(lines, "<td>" + HtmlText(grid.cell(c, r)) + "</td>");
        add(lines, "</tr>");
    }
    add(lines, "</table>");
    add(lines, "<p>");
    add(lines, "<font size=\"-2\" face=\"Verdana, Tahoma, Arial\">");
    add(lines, "<hr size=\"0\" width=\"137\" align=\"left\">");
    add(lines, "<font size=\"-2\" face=\"Verdana, Tahoma, Arial\">");
    add(lines, "<b>---><br><a href=\"" + MakerWebAddress() + "\" target=\"_blank\">" + HtmlText(kProgramName) +
                   "</a><br>");
    add(lines, "&nbsp;&nbsp&nbsp;&nbsp;&nbsp&nbsp;&nbsp;&nbsp&nbsp;&nbsp;");
    add(lines, "&nbsp&nbsp;&nbsp;&nbsp;&nbsp&nbsp;&nbsp;&nbsp&nbsp;&nbsp;");
    add(lines, "&nbsp&nbsp;&nbsp;&nbsp&nbsp;&nbsp;&nbsp&nbsp;&nbsp;&nbsp;");
    add(lines, "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;---></b><br>");
    add(lines, "<hr size=\"0\" width=\"137\" align=\"left\">");
    add(lines, "</font>");
    add(lines, "<center>" + MakerWebAddress() + "  mailto:" + MakerMailText() + "</center>");
    add(lines, "</body>");
    add(lines, "</html>");
    return lines;
}

// Row 0 is written like any other row. A row whose first cell holds TableSplitMark is not written;
// it closes the current tabell and opens a new one, which the stylesheet shows as a separate
// table. Each cell gets a trailing blank.
std::vector<std::string> XmlExportLines(const GridModel& grid, const std::string& stylesheetName) {
    std::vector<std::string> lines;
    add(lines, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>");
    // The stylesheet is named by its bare file name, so it is found next to the XML file.
    add(lines, "<?xml-stylesheet href=\"" + MarkupEscape(stylesheetName, true) + "\" type=\"text/xsl\" ?>");
    // The caption goes into the comment through CommentText rather than XmlText, so it is not
    // escaped.
    add(lines, "<!-- " + CommentText(grid.caption()) + " -->");
    add(lines, "<visa>");
    add(lines, "<huvud>" + XmlText(grid.caption()) + "</huvud>");
    add(lines, "<tabell>");
    for (int r = 0; r < grid.rowCount(); ++r) {
        if (grid.cell(0, r).find(TableSplitMark) != std::string::npos) {
            add(lines, "</tabell>");
            add(lines, "<tabell>");
            continue;
        }
        add(lines, "<rad>");
        for (int c = 0; c < grid.columnCount(); ++c) {
            const std::string n = std::to_string(c);
            add(lines, "<kolumn" + n + ">");
            add(lines, XmlText(grid.cell(c, r)) + " ");
            add(lines, "</kolumn" + n + ">");
        }
        add(lines, "</rad>");
    }
    add(lines, "</tabell>");
    add(lines, "</visa>");
    return lines;
}

// One cell template is written per column of this grid (kolumn0, kolumn1, ...), so the stylesheet
// fits the XML written from the same grid. The outer for-each gives one HTML table per tabell.
std::vector<std::string> XslExportLines(const GridModel& grid) {
    const std::string programId = frame::ProgramId;
    std::vector<std::string> lines;
    add(lines, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    add(lines, "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">");
    add(lines, "<xsl:template match=\"/\">");
    add(lines, "<html>");
    add(lines, "<head>");
    add(lines, "<title><xsl:value-of select=\"visa/huvud\"/></title>");
    add(lines, "</head>");
    add(lines, "<body>");
    add(lines, "<h2><xsl:value-of select=\"visa/huvud\"/></h2>");
    add(lines, "<xsl:for-each select=\"visa/tabell\">");
    add(lines, "<br/>");
    add(lines, "<table border=\"2\">");
    add(lines, "<xsl:for-each select=\"rad\">");
    add(lines, "<tr>");
    for (int c = 0; c < grid.columnCount(); ++c) {
        add(lines, "<td><xsl:value-of select=\"kolumn" + std::to_string(c) + "\"/></td>");
    }
    add(lines, "</tr>");
    add(lines, "</xsl:for-each>");
    add(lines, "</table>");
    add(lines, "</xsl:for-each>");
    add(lines, "<br/><hr/>");
    add(lines, "<address>databehandlingen utf\xF6rd av " + XmlText(programId) + " " + kProgramName +
                   settings::VersionText + "</address>");
    add(lines, "<address>");
    add(lines, "<A HREF=\"" + MakerWebAddress() + "\">" + kProgramName + "</A>&#160;&#160;&#160;&#160;");
    add(lines, std::string("<A HREF=\"mailto:") + settings::MakerMail + "," + settings::MakerMailCopy);
    add(lines, "?subject=visa export xml/xsl: " + XmlText(programId) + "\">");
    add(lines, MakerMailText() + "</A>");
    add(lines, "</address>");
    add(lines, "</body>");
    add(lines, "</html>");
    add(lines, "</xsl:template>");
    add(lines, "</xsl:stylesheet>");
    return lines;
}

// For example, "ut/lista.xml" gives "ut/lista.xsl", and a path without an extension gets ".xsl"
// appended.
std::string StylesheetPathFor(const std::string& xmlPath) {
    return std::filesystem::path(xmlPath).replace_extension(".xsl").string();
}

// The name goes into the XML's Windows-1252 text, hence the conversion from the UTF-8 path.
std::string StylesheetNameFor(const std::string& xmlPath) {
    return text::Utf8ToAnsi(std::filesystem::path(StylesheetPathFor(xmlPath)).filename().string());
}

// A failed create is closed with IxportCloseFailedOpen and returns false. Each line is written
// even after an earlier write failed, because IxportWriteLn is called before "&& ok". Success
// needs all writes to succeed and IxportResult to be 0 after closing.
bool WriteExportLines(const std::vector<std::string>& lines, const std::string& path, void* owner) {
    if (!IxportCreate(owner, CommentChar, path, owner != nullptr ? ExportCounters : 0)) {
        IxportCloseFailedOpen();
        return false;
    }
    bool ok = true;
    for (const std::string& line : lines) ok = IxportWriteLn(line) && ok;
    IxportClose();
    return ok && IxportResult() == 0;
}

bool WriteHtmlExport(const GridModel& grid, const std::string& path, void* owner) {
    return WriteExportLines(HtmlExportLines(grid), path, owner);
}

// The stylesheet is written only after the XML succeeded, and with the same owner.
bool WriteXmlExport(const GridModel& grid, const std::string& path, void* owner) {
    if (!WriteExportLines(XmlExportLines(grid, StylesheetNameFor(path)), path, owner)) return false;
    return WriteExportLines(XslExportLines(grid), StylesheetPathFor(path), owner);
}

}  // namespace reports
