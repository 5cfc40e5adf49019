// The grid's exports for the web: an HTML page, and an XML document with the
// XSL stylesheet that turns it into a page. Each export is built as a list of
// lines (Windows-1252, at most 255 characters each) and written through the
// export file helpers (exchange/ixport.h), which end every line with CR LF.
//
// HTML page. The caption as title and heading, the grid as one table: row 0
// as the dark heading row, then the rows from 1 on; Swedish letters become
// named entities (text::HtmlEntities); a footer with the program's name and
// addresses. No picture is fetched from anywhere: the page has none.
//
// XML document (encoding declared iso-8859-1):
//   <?xml-stylesheet href="NAME.xsl" type="text/xsl" ?>   the stylesheet beside it, by bare name
//   <!-- caption -->
//   <visa><huvud>caption</huvud>
//     <tabell>
//       <rad> <kolumn0> cell text + " " </kolumn0> ... </rad>  (three lines per cell)
//     </tabell>
//   </visa>
// A row whose first cell contains " -- " is not written: it closes the table
// and opens the next one.
//
// Every cell text and the caption are escaped (& < > and " in attribute
// values) so that the page and the document hold exactly the user's text and
// stay well-formed whatever it contains; the comment never holds "--".
#pragma once

#include <string>
#include <vector>

#include "reports/grid.h"

namespace reports {

constexpr char TableSplitMark[] = " -- ";

// & < > as entities; with quotes also ".
std::string MarkupEscape(const std::string& ansi, bool quotes = false);
// Cuts a line at 255 characters, never inside an entity.
std::string CutExportLine(const std::string& line);

// The program's web address and names as the exports show them.
std::string MakerWebAddress();  // "https://" + host + "/"

std::vector<std::string> HtmlExportLines(const GridModel& grid);
// stylesheetName: the bare file name the document refers to.
std::vector<std::string> XmlExportLines(const GridModel& grid, const std::string& stylesheetName);
std::vector<std::string> XslExportLines(const GridModel& grid);

// The stylesheet's path for an XML file: same folder and name, extension
// ".xsl"; and the bare name the document refers to (Windows-1252).
std::string StylesheetPathFor(const std::string& xmlPath);
std::string StylesheetNameFor(const std::string& xmlPath);

// Writes the export into the file (UTF-8 path) through the export file
// helpers with a progress counter owned by owner (none when owner is null).
// False when a file could not be created or written; the message line says why.
// The XML export writes the stylesheet beside the document.
bool WriteHtmlExport(const GridModel& grid, const std::string& path, void* owner);
bool WriteXmlExport(const GridModel& grid, const std::string& path, void* owner);

// Writes lines to a created export file and closes it: the shared step of
// every text export of the grid.
bool WriteExportLines(const std::vector<std::string>& lines, const std::string& path, void* owner);

}  // namespace reports
