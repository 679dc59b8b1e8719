// f_string: placeholder filling of message texts ("#1" to "#9") and folding of line breaks.
#pragma once

#include <vector>

#include <QString>

#include "platform/xbase/value.h"

class f_string {
public:
    // For i = 1..9 in order, every "#i" becomes argument i without surrounding blanks when
    // that argument is a text; omitted and non-text arguments leave their marker.
    static QString fill_out(const QString& format, const std::vector<xbase::value>& args);
    // Every CR LF pair becomes one blank; a lone line feed stays.
    static QString kill_newlines(const QString& text);
};
