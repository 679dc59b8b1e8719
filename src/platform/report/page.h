// A rendered page: what every output draws or writes. Coordinates are in 1/10000 inch from
// the top left corner of the sheet.
#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QRect>
#include <QString>

#include "platform/report/layout.h"
#include "platform/xbase/value.h"

namespace report {

struct page_item {
    element_type type = element_type::text;
    QRect rect;
    pen_spec pen;
    std::optional<QColor> fill;
    int rounding = 0;
    QString text;          // text: as printed; picture: the file
    xbase::value value;    // text: the value it shows (spreadsheets keep numbers as numbers)
    QString picture;       // text: the picture it was shown through (a spreadsheet's number format)
    font_spec font;
    QColor color = Qt::black;
    std::optional<QColor> background;
    alignment align = alignment::left;
    bool wrap = false;
    picture_scale scale = picture_scale::fit;
};

struct page {
    int number = 0;        // within its layout, from 1
    int layout_index = 0;  // which layout of the run, from 0
    page_setup setup;
    std::vector<page_item> items;
};

}  // namespace report
