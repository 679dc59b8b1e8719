// activities_page: the activities page (page 12, "s_reser12" to configuration) of the
// reservation form. For one chosen day of the stay (the date box i_actdate, or one of the
// eight day buttons Option1..Option8 of S_reser_option1) the grid i_activgrid lists every
// activity offered on that day with its price, free places, places booked in total,
// minimum and capacity; in edit mode the places this reservation takes and a note are typed
// into columns 5 and 10. More places than are free are refused with a message. Rows go to
// the form's buffer of s_reser_a and are saved or reverted with the reservation; the save's
// overbooking checks fill the same grid day by day (first_overbooked).
#pragma once

#include <array>
#include <memory>

#include <QString>

#include "engines/reservation/activity_day.h"
#include "framework/forms/form_page.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/type_ahead.h"

class QDateEdit;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTableWidget;

namespace reservation {

class page_header;

class activities_page : public forms::form_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_reser12";
    activities_page(nelvform& form, QWidget* host);
    ~activities_page() override;

    void refresh_page() override;

    // --- what the user does (and tests drive) ------------------------------------------
    void choose_day(const xbase::date& day);   // typed into i_actdate and confirmed
    void press_button(int k);                  // Option1..Option8
    // The count (column 5) or note (column 10) of the activity's row typed and left; false
    // when the count was refused.
    bool type_count(const QString& article, int number);
    bool type_info(const QString& article, const QString& info);

    // A click on the header of column `column` (0-based): 0 and 1 sort by group and name, 4 by
    // this reservation's activities first, 5 by free places first.
    void header_click(int column);
    const QString& order() const { return order_; }
    // A key typed into column 0 (group) or 1 (name): the search of that column, upper-cased,
    // goes to the first row in the shown order that begins with it, shown at the top; the
    // column's header shows the text. True when the search took the key.
    bool type_ahead_key(int column, const QKeyEvent& e);
    // The right click on the count of the activity's row: the reservation's persons when the
    // row holds none and that many are free.
    bool persons_to_count(const QString& article);
    const xbase::date& day() const { return day_; }
    engines::reservation::activity_day& grid() { return *day_grid_; }
    // The buttons as shown: caption, or empty for a hidden one; the set one marked by "*".
    QStringList buttons() const;

    // The save's checks: the first overbooked day of the stay's first 14 days (the page left
    // on it), or the chosen day restored and an empty date.
    xbase::date first_overbooked();

    QTableWidget* i_activgrid = nullptr;

private:
    void build();
    void refill();
    void show_rows();
    void lay_out_buttons();
    engines::reservation::activity_reservation reservation() const;
    xbase::date arrival() const;
    xbase::date departure() const;
    bool others() const;

    std::unique_ptr<page_header> header_;
    std::unique_ptr<engines::reservation::activity_day> day_grid_;
    QDateEdit* actdate_ = nullptr;
    QLabel* weekday_ = nullptr;
    std::array<QPushButton*, 8> buttons_{};
    xbase::date day_;
    long long recno_ = -1;
    QString order_ = QStringLiteral("argr1");
    bool filling_ = false;
    std::array<forms::type_ahead, 2> search_;   // group, name
    bool eventFilter(QObject* watched, QEvent* e) override;
};

}  // namespace reservation
