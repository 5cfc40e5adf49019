// The installed list printer.
#include "ui/listprint.h"

#include "text/codepage.h"

namespace registers {

namespace {
ListPrinter*& slot() {
    // One printer for the whole process, not owned: SetListPrinter only stores the pointer, and
    // nullptr uninstalls it.
    static ListPrinter* printer = nullptr;
    return printer;
}
}  // namespace

ListPrinter* ActiveListPrinter() { return slot(); }

void SetListPrinter(ListPrinter* printer) { slot() = printer; }

std::string NoPrinterText() { return text::Utf8ToAnsi("Ingen skrivare är inställd, utskriften kan ej starta!"); }

}  // namespace registers
