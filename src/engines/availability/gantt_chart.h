// gantt_chart: the rows and bars of the Gantt plan, made from the bed plan's rows (one per
// room, bed or spare bed with its day cells) without a widget. Days are day numbers (the
// Julian day number minus 2415021: 1 January 1900 is day 0); a bar runs from time mark 180
// of its first day to mark 180 of the day after its last night. A booking's nights in one
// row make one bar (its key: reservation, path, check-in state and room), every allotment
// day a bar of its own over a colour bar, and free days of another colour than white a
// colour bar; a black separator bar closes each room's last row.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QString>
#include <QStringList>

#include "engines/availability/room_matrix.h"
#include "platform/xbase/date.h"

namespace engines::availability {

struct gantt_bar {
    enum class kind { booking, allotment, colour, separator };
    kind k = kind::booking;
    int row = 0;
    int start_day = 0, end_day = 0;        // day numbers
    int start_mark = 180, end_mark = 180;  // time marks of the two days
    QString text, cargo;
    long long back = 0, fore = 0;          // R + 256 G + 65536 B
    long long gradient_from = 0, gradient_to = 0;  // booking bars: the fill's two ends
    int font_slot = 0;                     // 1 allotment, 3 checked in, 4 checked out, 0 else
    int start_image = 0, end_image = 0;    // 1 goes on before, 2 goes on after, 0 none
    bool read_only = false;
};

struct gantt_row : bed_identity {
    QString cargo;                 // room | beds | bedkey | rtype | spare beds
    QStringList columns;           // building, floor, corridor, room label, bed label
    long long background = 0;
};

class gantt_chart {
public:
    static constexpr int mark = 180;
    static constexpr long long white = 16777215, band_room = 16777160;  // RGB(200,255,255)

    static int day_number(const xbase::date& d) { return int(d.jdn() - 2415021); }
    static xbase::date date_of(int day) { return xbase::date::from_jdn(day + 2415021); }

    // Hue 0..<360, saturation 0..1, value 0..255 of a packed colour, and back.
    static void rgbtohsv(long long colour, double& h, double& s, double& v);
    static long long hsvtorgb(double h, double s, double v);

    // Fields of a cargo text ("a|b|c"), from 1; the last runs to the end.
    static QString cargo_field(const QString& cargo, int field);

    struct draw_options {
        xbase::date first;            // the first shown day
        int days = 1;                 // shown days
        bool gender_bars = false;     // colour mode "B": booking bars by the day's gender
        // The reservation's arrival and departure (empty dates when unknown).
        std::function<std::pair<xbase::date, xbase::date>(const QString& ident)> stay;
    };
    // The chart of `rows` (in the order shown); the previous chart is gone.
    void draw(const std::vector<room_matrix::row>& rows, const draw_options& o);

    int first_day() const { return first_; }
    int days() const { return days_; }
    const std::vector<gantt_row>& rows() const { return rows_; }
    const std::vector<gantt_bar>& bars() const { return bars_; }
    // The bars of a row, in the order made (colour bars first within a day).
    const std::vector<int>& bars_of(int row) const { return by_row_[size_t(row)]; }
    // The first row whose room (without blanks) is `typed` or comes after it; -1 when none.
    int row_of_room(const QString& typed) const;

private:
    int first_ = 0, days_ = 0;
    std::vector<gantt_row> rows_;
    std::vector<gantt_bar> bars_;
    std::vector<std::vector<int>> by_row_;
    std::map<QString, int> room_index_;   // w_roomnametoindex: room without blanks, first row
};

}  // namespace engines::availability
