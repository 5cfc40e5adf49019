// The screen journal and ledger: one voucher, or one account's ledger, as a
// grid (reports/grid.h). The windows choose the voucher or the account with
// their pickers and call these; the command-line tool finds them by number
// and calls the same, so both show the same table.
//
// Journal of one voucher (GrundbokGrid), with the voucher in the voucher buffer:
//   rad | konto | text | debet | kredit
//   row number, account number, the account's text (empty when there is no
//   such account), the amount under debet (or under kredit for a credit
//   row); then three empty cells and the debit and credit sums.
// Ledger of one account (HuvudbokGrid), with the account in the account buffer:
//   ver | datum | text | debet | kredit
//   every voucher row on the account, vouchers from the highest record
//   number down; an empty row; then "Ingående balans:", "Omslutning:",
//   "Utgående balans:" and "Budget:" after two empty cells.
#pragma once

#include <string>
#include <vector>

namespace reports {

// The message when a base has nothing to show.
constexpr char NotEnoughDataText[] = "Ej tillr\xE4" "ckliga data!";

// True when the open base's voucher file (and for the ledger also its
// account file) holds records; otherwise the message line says
// "Ej tillräckliga data!".
bool GrundbokViewAvailable();
bool HuvudbokViewAvailable();

// The captions, each piece cut as the views cut them.
std::string GrundbokCaption();
std::string HuvudbokCaption();

// Fill a grid and show it (gridopen .. gridshow); false when no grid could
// be opened.
bool GrundbokGrid(void* owner);
bool HuvudbokGrid(void* owner);

// Joins the pieces; after piece i the text so far is cut at cuts[j], the
// cuts belonging to the last pieces (the first pieces may have none).
std::string JoinCut(const std::vector<std::string>& pieces, const std::vector<std::size_t>& cuts);

}  // namespace reports
