/*
 * Builds the rows of a house's meal plan for a window of days and sorts them for display. rows()
 * first lays down the sum row of each day and the window's total, then reads the reservations for
 * captions and categories, and last reads the board rows, adding each one's quantities to a detail
 * row, its day's sum and the total. The rows collect in one vector and are found again by their
 * positions in it, so they stand in order of creation. ordered() then filters and sorts a copy,
 * with less() as its comparison.
 */
#include "engines/calendars/meal_plan.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <QHash>

#include "engines/common/dated_values.h"
#include "framework/nelv.h"
#include "platform/db/session.h"
#include "platform/xbase/blank_padded.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"

namespace engines::calendars {

namespace {

using xbase::s;

}  // namespace

// A name other than lkey, board2 or board3 takes the last branch, which therefore serves board1
// and unknown names alike.
bool meal_plan::less(const row& a, const row& b, const QString& order)
{
    // The rows compare by their fields in the order's sequence, texts as blank-padded ones do;
    // a caption by its first letters alone.
    constexpr int caption_letters = 60;
    using xbase::blank_padded;
    const auto by = [&](auto k) { return k(a) < k(b); };
    // A row without a date, such as a total, gives eight blanks, the width of a date's text, so it
    // sorts before dated rows of the same group1.
    const auto day = [](const row& r) { return r.regdate.empty() ? QString(8, u' ') : xbase::dtos(r.regdate); };
    if (order == u"lkey")
        return by([&](const row& r) {
            // Within a day group2 puts detail rows ("0") before sum rows ("1"), and the detail
            // letter puts reservations ("1") before summed categories ("2").
            return std::tuple(r.group1, day(r), r.group2, blank_padded(r.detail), blank_padded(r.ident), blank_padded(r.type));
        });
    if (order == u"board2")
        return by([&](const row& r) { return std::tuple(r.group1, day(r), blank_padded(r.type)); });
    if (order == u"board3")
        return by([&](const row& r) { return std::tuple(r.group1, blank_padded(r.type)); });
    return by([&](const row& r) {
        // The type is compared before the ident, so two reservations with the same caption have
        // their rows interleaved by type.
        return std::tuple(r.group1, day(r), r.group2, blank_padded(r.detail), blank_padded(QStringView(r.text2).left(caption_letters)),
                          blank_padded(r.type), blank_padded(r.ident));
    });
}

std::vector<meal_plan::row> meal_plan::ordered(const std::vector<row>& rows, const QString& order)
{
    std::vector<row> out;
    // Day sums and totals both carry group2 "1", so board2 keeps the two kinds; only totals carry
    // group1 "1", so board3 keeps nothing else. Other orders keep all rows.
    for (const row& r : rows)
        if ((order != u"board2" || r.group2 == u"1") && (order != u"board3" || r.group1 == u"1"))
            out.push_back(r);
    // Rows that the order's fields do not tell apart keep the sequence of the input.
    std::stable_sort(out.begin(), out.end(), [&](const row& a, const row& b) { return less(a, b, order); });
    return out;
}

// Without n the weekday names and captions stay empty and no category is summed; the quantities
// are the same.
std::vector<meal_plan::row> meal_plan::rows(db::session& s_, nelv* n, const framework::house_key& house,
                                            const xbase::date& first, int nights, const options& o)
{
    const QString boards = s("s_reser_bo");
    const QString &org = house.org(), &firm = house.firm();
    // a board type and a reservation or category in the widths the board rows store them
    const int type_width = s_.width_of(boards, s("type1")), ident_width = s_.width_of(boards, s("ident"));
    // The last day is inclusive, so nights = 3 gives four days and the upper limit of 31 gives 32.
    // A negative number becomes 0, which leaves the first day alone.
    nights = std::clamp(nights, 0, 31);
    // the reads and the code lookups see the files once
    db::read_transaction reading(s_);
    nelv::call lookups(n);
    const xbase::date last = first.add_days(nights);
    const auto desc = [n](const char* list, const QString& code) {
        return n ? n->code_descript(s(list), xbase::value(code)).trimmed() : QString();
    };
    // the marks and texts that many rows share, made once
    const QString zero = s("0"), one = s("1"), two = s("2");
    common::dated_values::memo marks(s_);
    // Keyed by day number. A map's elements stay in place when others are added, so the references
    // day_text returns remain valid.
    std::map<long long, QString> day_texts;
    const auto day_text = [&](const xbase::date& d) -> const QString& {
        auto it = day_texts.find(d.jdn());
        if (it == day_texts.end()) {
            const QString weekday = desc("weekday", QString::number(common::dated_values::weekday(d)));
            it = day_texts.emplace(d.jdn(), xbase::dtoc(d, s_.settings()) + u' ' + weekday).first;
        }
        return it->second;
    };
    std::vector<row> out;
    // The rows are told apart as order lkey tells them: the day and group marks, the detail
    // letter, the reservation or category and the type. A day's sums and the window's totals
    // are found by day and type, a reservation's or category's rows by its day and code and
    // then by type.
    using typed = std::vector<std::pair<QString, size_t>>;  // type -> row in out
    // Finds the row of a type or makes it through make(). The index holds positions and not
    // pointers because out moves its rows as it grows. For the same reason a returned reference
    // holds only until the next call that adds a row.
    const auto row_of = [&](typed& rows, const QString& type, auto&& make) -> row& {
        for (const auto& [t, at] : rows)
            if (t == type)
                return out[at];
        rows.emplace_back(type, out.size());
        out.push_back(make());
        return out.back();
    };
    const QString day_caption = desc("calendar", s("10"));
    // Only the blank-type sum row, made in the loop over the days, asks for the mark; the sum rows
    // of single types show the plain day.
    const auto sum_row = [&](const xbase::date& d, const QString& type, bool with_mark) {
        row r;
        r.group1 = zero;
        r.regdate = d;
        r.group2 = one;
        r.type = type;
        r.text1 = day_text(d);
        if (with_mark) {
            const QString mark = marks.marked_day(house, d).trimmed();
            if (!mark.isEmpty())
                r.text1 += u' ' + mark;
        }
        r.text2 = day_caption;
        return r;
    };
    const QString total_caption = desc("calendar", s("11"));
    const QString window_text = xbase::dtoc(first, s_.settings()) + u'-' + xbase::dtoc(last, s_.settings());
    // A total has no regdate, which is what places it by group1 alone in the orders that compare
    // the day.
    const auto total_row = [&](const QString& type) {
        row r;
        r.group1 = one;
        r.group2 = one;
        r.type = type;
        r.text1 = total_caption;
        r.text2 = window_text;
        return r;
    };
    // Stands for "all types" when the plan is not split. It has the full column width because
    // row_of compares types exactly, and an empty string would not match a padded blank type from
    // a board row.
    const QString blank_type(type_width, u' ');
    QHash<long long, typed> sums;  // by day
    typed totals;
    // Every day gets its blank-type sum row here, so a day without meals still shows, with zeros.
    for (int i = 0; i <= nights; ++i) {
        const xbase::date d = first.add_days(i);
        row_of(sums[d.jdn()], blank_type, [&] { return sum_row(d, blank_type, true); });
    }
    // The total is likewise made ahead, so an empty window still returns it.
    row_of(totals, blank_type, [&] { return total_row(blank_type); });

    struct head {
        bool found = false;
        QString text, category, category_text;
    };
    // The heads of the window's reservations in one read (joined to their customers), the
    // summed categories looked up once a code.
    QHash<QString, head> heads;
    // The negative answer is kept too, so a code that is not summed is also looked up only once.
    std::map<QString, std::pair<bool, QString>> categories;  // code -> summed, its text
    // The left joins keep a reservation whose customer is missing; it then has no guest code and
    // stays a row of its own.
    s_.read_cells(s("SELECT r.ident, r.match1, r.reg, g.guestcode FROM s_reser r LEFT JOIN s_firm f ON f.org = r.org AND f.firm = r.firm "
                    "LEFT JOIN s_guest g ON g.org = f.orgc AND g.firm = f.firmc AND g.guest = r.guest_g "
                    "WHERE r.org = ? AND r.firm = ? AND r.ident IN (SELECT ident FROM s_reser_bo WHERE org = ? AND firm = ? "
                    "AND regdate >= ? AND regdate <= ?)"),
                  {xbase::value(org), xbase::value(firm), xbase::value(org), xbase::value(firm), xbase::value(first), xbase::value(last)},
                  [&](const db::session::cells& v) {
                      head& h = heads[v.text(0)];
                      h.found = true;
                      h.text = xbase::alltrim(v.text(1)) + u'/' + v.text(2).remove(u' ');
                      const QString code = v.text(3);
                      if (!o.by_category || !n || code.trimmed().isEmpty())
                          return true;
                      auto c = categories.find(code);
                      if (c == categories.end()) {
                          // A category is summed only if its guestcode entry exists and has "Y" at
                          // offset 39 of its control text.
                          const bool summed = n->code(s("guestcode"), xbase::value(code)) && n->control().mid(39, 1) == u"Y";
                          const QString shown = summed ? n->code_descript(s("guestcode"), xbase::value(code)).trimmed() : QString();
                          c = categories.emplace(code, std::make_pair(summed, shown)).first;
                      }
                      if (c->second.first) {
                          // The code takes the place of a reservation in the row's ident, hence
                          // the ident's width. A category left empty means the reservation is
                          // shown by itself.
                          h.category = xbase::padr(code, ident_width);
                          h.category_text = c->second.second;
                      }
                      return true;
                  });
    // A board row can name a reservation the read above did not find. It gets the caption "***"
    // and no category, so its meals still count.
    const auto head_of = [&](const QString& ident) -> const head& {
        head& h = heads[ident];
        if (!h.found && h.text.isEmpty())
            h.text = s("***");
        return h;
    };

    // a reservation's rows of a day, or a summed category's
    struct detail_key {
        long long day;
        // Keeps a category apart from a reservation whose padded code happens to be the same.
        bool category;
        QString code;  // at the reservations' width
        bool operator==(const detail_key&) const = default;
    };
    struct detail_hash {
        size_t operator()(const detail_key& k) const { return qHashMulti(0, k.day, k.category, k.code); }
    };
    std::unordered_map<detail_key, typed, detail_hash> details;
    s_.read_cells(s("SELECT ident, regdate, type1, type2, type3, type4, type5, type6, quantity1, quantity2, quantity3, quantity4, "
                    "quantity5, quantity6, info FROM s_reser_bo WHERE org = ? AND firm = ? AND regdate >= ? AND regdate <= ? "
                    "ORDER BY regdate, ident, pos, position"),
                  {xbase::value(org), xbase::value(firm), xbase::value(first), xbase::value(last)},
                  [&](const db::session::cells& v) {
                      std::array<QString, 6> types;
                      std::array<long long, 6> q{};
                      bool counts = false;
                      // Columns 8 to 13 are the quantities and 2 to 7 the types of the same slots.
                      // With only the first slot shown, quantities 0 and 4 drop the row, while 2
                      // and 4 keep it and add both.
                      for (int k = 0; k < 6; ++k) {
                          q[size_t(k)] = v.number(8 + k).round(0).to_int();
                          if (o.shown[size_t(k)] && q[size_t(k)] != 0)
                              counts = true;
                      }
                      if (!counts)
                          return true;
                      // Padded to one width, so equal types match exactly in the comparisons
                      // below.
                      for (int k = 0; k < 6; ++k)
                          types[size_t(k)] = xbase::padr(v.text(2 + k), type_width);
                      const QString ident = v.text(0);
                      const xbase::date d = v.date(1);
                      const QString info = xbase::alltrim(v.text(14));
                      std::vector<QString> codes;
                      if (o.split) {
                          // Each type is taken once, however many slots name it: types A, A, B and
                          // three blanks give the codes blank, A and B.
                          for (const QString& t : types)
                              if (std::find(codes.begin(), codes.end(), t) == codes.end())
                                  codes.push_back(t);
                          std::sort(codes.begin(), codes.end());
                      } else {
                          codes.push_back(blank_type);
                      }
                      // A slot's quantity stays in its own slot. With A in slots 1 and 2, holding
                      // 2 and 3, the row of A gets 2 in the first and 3 in the second. Unsplit,
                      // the blank row takes all six.
                      const auto add = [&](row& r, const QString& t) {
                          for (int k = 0; k < 6; ++k)
                              if (!o.split || types[size_t(k)] == t)
                                  r.quantity[size_t(k)] += q[size_t(k)];
                      };
                      const head& h = head_of(ident);
                      const bool by_category = !h.category.isEmpty();
                      // References into details and sums stay valid for the rest of this callback,
                      // as neither container gains another element before they are last used.
                      typed& own = details[detail_key{d.jdn(), by_category, by_category ? h.category : xbase::padr(ident, ident_width)}];
                      const auto detail = [&](const QString& t) -> row& {
                          return row_of(own, t, [&] {
                              row r;
                              r.group1 = zero;
                              r.regdate = d;
                              r.group2 = zero;
                              r.text1 = day_text(d);
                              r.type = t;
                              r.detail = by_category ? two : one;
                              r.ident = by_category ? h.category : ident;
                              r.text2 = by_category ? h.category_text : h.text;
                              return r;
                          });
                      };
                      detail(blank_type);  // every reservation has its blank-type row first
                      typed& day_sums = sums[d.jdn()];
                      for (const QString& t : codes) {
                          // r must be finished with before the row_of calls below, since a new sum
                          // or total row can move out's elements.
                          row& r = detail(t);
                          // Notes are appended, so a summed category collects those of all its
                          // counted board rows, each led by a blank.
                          if (!info.isEmpty())
                              r.info += u' ' + info;
                          add(r, t);
                          add(row_of(day_sums, t, [&] { return sum_row(d, t, false); }), t);
                          add(row_of(totals, t, [&] { return total_row(t); }), t);
                      }
                      return true;
                  });
    return out;
}

}  // namespace engines::calendars
