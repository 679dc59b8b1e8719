// The way from a print button to the export dialog, which lives in a layer above the forms
// framework: the program registers the dialog at start, every caller opens it through here.
#pragma once

#include <functional>

#include "platform/report/export_request.h"

class export_link {
public:
    using dialog = std::function<void(report::export_request)>;
    static void set(dialog d);
    // False when no export dialog is registered (nothing happens then).
    static bool open(report::export_request r);
};
