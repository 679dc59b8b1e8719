// Connects the report layer to the program once at start: the export dialog serves list
// printing, printer errors go to the program's error handler ("Printer Error", and the
// action goes on), Escape raises the converter's stop flag, and the unattended program never
// opens a print dialog or a preview.
#pragma once

class report_services {
public:
    static void install(bool unattended);
};
