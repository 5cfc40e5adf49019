// The operations of the report writer that a register window uses to print
// its selected lines, behind an interface that the report writer installs.
// While none is installed no printer is set up: starting a printout leaves
// that message in the message line and prints nothing.
#pragma once

#include <string>

class QWidget;

namespace frame {
struct TPrinterEnv;
}

namespace registers {

class ListPrinter {
public:
    virtual ~ListPrinter() = default;
    // Starts a report with this title on the printer of the setup; false
    // when nothing could be started.
    virtual bool prinit(const std::string& title, const frame::TPrinterEnv& printer, QWidget* owner) = 0;
    virtual void prstatus1(const std::string& text) = 0;
    virtual void prheading(const std::string& title) = 0;
    virtual void prrule() = 0;
    virtual void prcount(int i, int n) = 0;       // progress: item i of n
    virtual void prlines(const std::string& text, int n) = 0;  // room for n lines
    virtual void prtab(int column) = 0;
    virtual void prwriteln(const std::string& line) = 0;
    virtual void prexit() = 0;                    // footer and the normal end
};

// The printer in force, nullptr when none is installed.
ListPrinter* ActiveListPrinter();
void SetListPrinter(ListPrinter* printer);

// The message when no printer is set up.
std::string NoPrinterText();

}  // namespace registers
