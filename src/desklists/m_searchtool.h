// m_searchtool: the reservation search bar "m_searcht", docked at the top of the main window
// (registered as "m_search"; at most one is open). It finds the stays of one house at a
// chosen moment by search type and a short text (engines::desklists::reser_search) and opens the found
// reservation with a click on its matchcode, or acts on it through the reservation menu on
// a right-click.
//
// The bar works in a data session of its own and writes nothing itself. It starts in the
// user's own house; its house button switches to another house, and to the installation
// that holds that house's data (s_firm.fuser12 of the program's own house table): every
// table is opened again below that root, the grid lets go of its rows before and is bound
// again after, and the search runs there. A switch back to a house without a folder of its
// own returns to the program's own installation.
//
// It searches when it starts, on its find button, when the text box is entered or left,
// when more-days changes, after a house switch and on each activation after the first;
// choosing a search type or changing the moment does not search by itself.
#pragma once

#include <map>
#include <memory>

#include <QPointer>

#include "engines/desklists/reser_search.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QDockWidget;
class QMainWindow;

namespace desklists {

class m_searchtool : public nelvform {
    Q_OBJECT
public:
    m_searchtool();
    ~m_searchtool() override;

    // start() and the first search (the maker's and the dock's way to open the bar).
    void start_bar();
    // The search (fillgrid of the result grid).
    void fillgrid();
    // Switches to house org+firm as the house button does; the same house changes nothing.
    bool switch_house(const QString& orgfirm);
    // One grid row taller or lower, within the container's bounds; false when refused.
    bool grow();
    bool shrink();
    int container_height() const { return height_; }
    static constexpr int row_height = 19;
    static constexpr int lowest = 67;
    static constexpr int highest = 380;

    // The result (w_arrive) and the last search's figures.
    db::cursor& result() const;
    const engines::desklists::reser_search& search() const { return *search_; }
    int searches() const { return searches_; }

    // Opens the reservation of the grid's current row as a click on its matchcode does
    // (nothing on an empty row); `menu`: the reservation menu at `where` instead.
    void open_row(bool menu, const QPoint& where = {});

    // The bar's activation: the first only marks it, every later one searches again.
    void activate_bar();
    bool activated = false;
    const bool closable = true;   // the reservation menus may drop this session's changes

    nelvgridbase* grid() const { return grid_; }
    nelvcmdfirm* house_button() const { return cmdfirm_; }

    // The dock of the main window that holds the open bar (nullptr while none is open).
    static QDockWidget* open_dock();
    // Docks a bar in `window` (or shows it floating without one); the open bar when there
    // is one already.
    static m_searchtool* open_in(QMainWindow* window);

    void refresh_form() override;

protected:
    bool event(QEvent* e) override;

private:
    void build_regcodes();
    void resize_bar();
    QString regcode_text(const QString& code) const;
    engines::desklists::reser_search::request request() const;

    std::unique_ptr<engines::desklists::reser_search> search_;
    nelvgridbase* grid_ = nullptr;
    nelvcmdfirm* cmdfirm_ = nullptr;
    nelvtextbox* i_date = nullptr;
    nelvtextbox* i_string = nullptr;
    nelvcheckbox* i_moredays = nullptr;
    QString searched_root_;       // the installation the codes were read from
    std::map<QString, QString> regcodes_;
    int height_ = lowest + 3 * row_height;
    int searches_ = 0;
    bool started_ = false;
};

}  // namespace desklists
