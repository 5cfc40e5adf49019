// The table of error and message texts, and ErrorText, which turns an error
// or message number into its Swedish text.
//
// The texts are Windows-1252 bytes written as escapes. Rows 101, 209 and
// 10193 hold their å, ä and ö in the OEM code (0x86, 0x84, 0x94), as the
// table always has; MsgBox converts them when they are shown.
#include <algorithm>
#include <iterator>

#include "text/messages.h"

namespace text {

namespace {

// One row of kTexts: an error or message number and its static text; rows are looked up by number
// only.
struct NumberedText {
    int number;
    const char* text;
};

// Numbers below 9500 are platform and run-time file errors and a few program
// messages; 9900 and above are record-store errors, shown after BtreePrefix.
constexpr NumberedText kTexts[] = {
    {0, "Inget fel!"},
    {1, "Ogiltig DOS-funktionskod"},
    {2, "Hittar ej filen"},
    {3, "Filv\xE4gen ej funnen"},
    {4, "F\xF6r m\xE5nga \xF6ppna filer"},
    {5, "Fil\xE5tkomst f\xF6rv\xE4gras"},
    {6, "Ogiltigt filnummer"},
    {8, "Otillr\xE4" "ckligt minne"},
    {12, "Ogiltig fil\xE5tkomstkod"},
    {15, "Ogiltig skivenhet"},
    {16, "Kan ej avl\xE4gsna aktuell katalog"},
    {17, "Kan ej g\xF6ra namnbyte mellan skivenheter"},
    {100, "L\xE4sfel p\xE5 skivan"},
    {101, "Skrivfel p\x86 skivan"},
    {102, "Filen har ej kopplats med Assign"},
    {103, "Filen ej \xF6ppen"},
    {104, "Filen ej \xF6ppen f\xF6r l\xE4sning"},
    {105, "Filen ej \xF6ppen f\xF6r skrivning"},
    {106, "Ogiltigt numeriskt format"},
    {150, "Skivan \xE4r skrivskyddad"},
    {151, "Ok\xE4nd enhet"},
    {152, "Skivenheten ej redo"},
    {153, "Ok\xE4nt kommando"},
    {154, "CRC-fel i data"},
    {155, "Fel p\xE5 anropsstrukturens l\xE4ngd"},
    {156, "Skrivs\xF6kfel"},
    {157, "Ok\xE4nd mediatyp"},
    {158, "Sektor ej funnen"},
    {159, "Inget papper i skrivaren"},
    {160, "Skrivfel"},
    {161, "L\xE4sfel"},
    {162, "H\xE5rdvarufel"},
    {200, "Division med noll"},
    {201, "Gr\xE4nskontrollfel"},
    {202, "Stack-overflow (spill)"},
    {203, "Heap-overflow (spill)"},
    {204, "Ogiltig pekaroperation"},
    {205, "Flyttals-overflow (spill)"},
    {206, "Flyttals-underflow"},
    {207, "Ogiltig flyttalsoperation"},
    {208, "Overlayhanterare oinstallerad"},
    {209, "Fel vid l\x84sning av overlayfil"},
    {210, "Objektet inte installerat"},
    {211, "Anrop till abstrakt metod"},
    {212, "Stream registrering error"},
    {213, "Collection index utanf\xF6r gr\xE4nserna"},
    {214, "Collection overflow"},
    {215, "Aritmetiskt overflow"},
    {216, "Generellt skyddsfel GPfault"},
    {324, "Datafiler saknas/ ej i aktuellt bibliotek"},
    {325, "Filerna \xF6ppna...."},
    {326, "Filerna st\xE4ngda.."},
    {329, "Printerutskriften klar..!"},
    {330, "Databas ej vald/ datafiler saknas!"},
    {9900, "Filv\xE4gen finns inte!"},
    {9901, "F\xF6r m\xE5nga filer \xF6ppna!"},
    {9902, "Biblioteket fullt"},
    {9903, "Filen ej funnen"},
    {9904, "Ogiltig filbeskrivning"},
    {9905, "F\xF6rs\xF6k att l\xE4sa mer \xE4n 65535 bytes"},
    {9906, "F\xF6rs\xF6k att skriva mer \xE4n 65535 bytes"},
    {10000, "GetPageStack: Storleken av @ \xE4r mindre \xE4n MaxHeight"},
    {10001, "AddRec: IOerror, reparationen lyckad"},
    {10002, "DeleteRec: IOerror, reparatonen lyckad"},
    {10003, "AddKey: IOerror, lyckad reparation"},
    {10004, "DeleteKey: IOerror, lyckad reparation"},
    {10010, "OpenFileBlock: Indexfilen redan \xF6ppen"},
    {10020, "MakeFileBlock: 21<DataStorleken>2147MB"},
    {10030, "OpenFileBlock: Minnet slut"},
    {10040, "MakeFileBlock: Minnet slut"},
    {10050, "MakeFileBlock: 0<@>MaxNrOfKeys"},
    {10055, "MakeFileBlock: @>MaxNrOfKeys"},
    {10060, "OpenFileBlock: Fler \xE4n 750 index/fel dosfil"},
    {10070, "L\xE4sning av fel antal bytes"},
    {10075, "Skrivning av fel antal bytes"},
    {10080, "CloseFileBlock: Filen ej \xF6ppen"},
    {10090, "MakeFileBlock: Minnet slut"},
    {10100, "OpenFileBlock: Minnet slut"},
    {10120, "OpenFileBlock: Fel KeyLen/PageSize"},
    {10140, "Generellt fel"},
    {10150, "Ogiltigt \"\xF6ppningsl\xE4ge\""},
    {10160, "CloseFileBlock: Ej korrekt st\xE4ngd"},
    {10168, "UsedKeys: Ogiltig parameter"},
    {10169, "SearchKeyAndRef: Ogiltig parameter"},
    {10170, "FindKeyAndRef: Ogiltig parameter"},
    {10171, "ClearKey: Ogiltig parameter"},
    {10172, "NextKey: Ogiltig parameter"},
    {10173, "PrevKey: Ogiltig parameter"},
    {10174, "FindKey: Ogiltig parameter"},
    {10175, "SearchKey: Ogiltig parameter"},
    {10176, "KeyExists: Ogiltig parameter"},
    {10177, "NextDiffKey: Ogiltig parameter"},
    {10178, "AddKey: Ogiltig parameter"},
    {10179, "DeleteKey: Ogiltig parameter"},
    {10180, "Reparationsf\xF6rs\xF6ket misslyckades"},
    {10190, "IsamExtendHandles: Endast DOS-3.3 och senare"},
    {10191, "IsamExtendHandles: Minnet slut"},
    {10192, "IsamExtendHandles: DOSerror"},
    {10193, "PutRec: F\x94rs\x94k att skriva record noll"},
    {10194, "UndeleteRec: Posten ej tidigare raderad"},
    {10200, "FindKey: Ej funnen"},
    {10205, "GetNetRecReadOnly: Posten l\xE5st"},
    {10210, "SearchKey: Ej funnen"},
    {10220, "DeleteKey: Ej funnen"},
    {10230, "AddKey: Existerar redan som unik"},
    {10240, "NextDiffKey: Ej funnen"},
    {10245, "PrevDiffKey: Ej funnen"},
    {10250, "NextKey: Finns ej"},
    {10255, "NextKey: Sekvensiellt anrop ej till\xE5ten"},
    {10260, "PrevKey: Finns ej"},
    {10265, "PrevKey: Sekevensiellt anrop ej till\xE5ten"},
    {10270, "FindKeyAndRef: Ej funnen"},
    {10310, "InitIsam:"},
    {10315, "ExitIsam:"},
    {10322, "CloseFileBlock: Misslyckat f\xF6rs\xF6k att avl\xE4gsna l\xE4sl\xE5set"},
    {10330, "LockFileBlock: Misslyckat f\xF6rs\xF6k att l\xE5sa filblock"},
    {10400, "Rebuild: Kan ej finna filen"},
    {10401, "Rebuild: Minnesbrist f\xF6r interna buffertar"},
    {10402, "Rebuild: Dataposten st\xF6rre \xE4n 65535"},
    {10410, "Reorg: Kan ej finna filen"},
    {10411, "Reorg: Minnesbrist f\xF6r interna buffertar"},
    {10412, "Reorg: Dataposten st\xF6rre \xE4n 65535"},
};

// True when every number is strictly greater than the one before, so a duplicated number fails the
// check as well as a row out of order; it runs at compile time.
constexpr bool sortedByNumber() {
    for (std::size_t i = 1; i < std::size(kTexts); ++i)
        if (kTexts[i - 1].number >= kTexts[i].number) return false;
    return true;
}
// Without this order, lower_bound in findText could pass over a row that is present, and a
// duplicate number would make one of its texts unreachable.
static_assert(sortedByNumber(), "the text table is searched by halving and must be sorted");

// Record-store range: numbers in it are shown after "Btree: ".
constexpr int BtreeFirst = 9500;
// ErrorText sends every number from 9500 to 10499 through storeErrorText and puts BtreePrefix in
// front, even a number the table does not hold.
constexpr int BtreeLast = 10499;
// 9500 + a file error number: the index rebuild reports a failed write of its
// duplicate report this way, so the file error number is shown after
// "IOresult=". 9900 and above are the store's own errors.
constexpr int IoResultBase = 9500;
// Numbers 9500..9899 are never looked up in kTexts; storeErrorText shows their offset from
// IoResultBase, so 9503 gives "Btree: IOresult=  3".
constexpr int IoResultLast = 9899;
// Three characters fit every offset of that range, 0..399.
constexpr int IoResultWidth = 3;
// Width for numbers shown without a text; 12345 becomes " 12345", and a longer number keeps all
// its digits.
constexpr int NumberWidth = 6;
// ErrorText cuts its result to this many bytes; every text here is single-byte, so this is also
// the character count.
constexpr std::size_t MaxErrorTextLen = 100;

constexpr const char* BtreePrefix = "Btree: ";
constexpr const char* IoResultLabel = "IOresult=";
constexpr const char* ErrorNumberLabel = "errornr=";
// Shown in front of any number outside 9500..10499 that kTexts lacks.
constexpr const char* UnknownNumberLabel = "Ok\xE4nt nummer i msgtextanrop= ";

// Binary search over the sorted table: lower_bound gives the first row whose number is not below
// n, so the number must still be compared. For n = 7 it lands on row 8 and returns nullptr. A
// returned pointer is to a string literal and stays valid for the whole run.
const char* findText(int n) {
    const auto* end = std::end(kTexts);
    const auto* it = std::lower_bound(std::begin(kTexts), end, n,
                                      [](const NumberedText& row, int key) { return row.number < key; });
    return (it != end && it->number == n) ? it->text : nullptr;
}

// n as decimal text, right-aligned in width characters (longer numbers are
// not cut).
std::string rightAligned(long long n, int width) {
    // to_string writes a minus sign for a negative n, and the sign counts toward the width: -5 in
    // width 6 gives four blanks then "-5".
    std::string digits = std::to_string(n);
    // The subtraction is done only when the text is shorter than width, so it cannot wrap.
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    return digits;
}

// Called only by ErrorText with n in 9500..10499, so the first test alone splits that range in
// two.
std::string storeErrorText(int n) {
    if (n <= IoResultLast) return IoResultLabel + rightAligned(n - IoResultBase, IoResultWidth);
    // 9900 and above: the table's text when there is one, else the number, so 9907 gives "errornr=
    // 9907".
    if (const char* t = findText(n)) return t;
    return ErrorNumberLabel + rightAligned(n, NumberWidth);
}

}  // namespace

// Three cases: the record-store range gets BtreePrefix and storeErrorText; any other number gets
// its table text; an unknown one gets UnknownNumberLabel and the number. So 10200 gives "Btree: "
// followed by the text of row 10200, and 5000 gives the label followed by "  5000". The result is
// never empty.
std::string ErrorText(int n) {
    std::string result;
    if (n >= BtreeFirst && n <= BtreeLast) {
        result = BtreePrefix + storeErrorText(n);
    } else if (const char* t = findText(n)) {
        result = t;
    } else {
        result = UnknownNumberLabel + rightAligned(n, NumberWidth);
    }
    // Applied after all three cases, so a long prefix or label joined to a text is cut as well.
    if (result.size() > MaxErrorTextLen) result.resize(MaxErrorTextLen);
    return result;
}

}  // namespace text
