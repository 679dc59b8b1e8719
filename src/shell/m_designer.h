// m_designer: the layout designer, our own window over report::layout. It shows the bands
// and their elements, edits an element's place, size, expression and font, adds and removes
// text elements, bands and groups, edits the data environment (the named queries and the
// source the detail runs over), previews the layout as edited through the report preview,
// and saves the layout or leaves it as it was (Cancel, Escape). A new layout is saved under
// a name the user gives.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "framework/forms/nelvform.h"
#include "platform/report/layout.h"
#include "platform/report/report_job.h"

class QCheckBox;
class QLabel;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTreeWidget;
class QEventLoop;

namespace shell {

class m_designer : public nelvform {
    Q_OBJECT

public:
    // `path`: the layout to edit, or the folder for a new one (`kind` then says which).
    m_designer(const QString& title, const QString& path, bool create, report::layout_kind kind,
               QWidget* parent = nullptr);

    // Shows the window maximised and waits until it is closed; true when the layout was saved.
    bool run();

    // The steps of its buttons.
    void select(const QString& id);      // an element by id (empty: none)
    void apply();                        // the property boxes into the selected element
    void add_text();
    void remove_selected();
    bool save();                         // writes the file (asks a new layout's name); closes
    void cancel();                       // closes without writing
    void preview();                      // the layout as edited, in the report preview

    // Bands: the selected band (index into the layout's bands, -1: none), its height, a new
    // band of the type and group in the boxes, removing the selected one with its elements.
    void select_band(int index);
    int selected_band() const { return band_; }
    void apply_band();
    void add_band();
    void remove_band();
    // Groups, by the choice box: name, expression and page break; a new group gets its header
    // and footer bands, a removed one takes them along; a renamed one renames its bands and
    // the totals that reset on it.
    void select_group(int index);
    void apply_group();
    void add_group();
    void remove_group();
    // The data environment: the source and the named queries (parameters one a line).
    void select_query(int index);
    void apply_query();
    void add_query();
    void remove_query();

    report::layout& edited() { return layout_; }
    // Saving writes the layout's queries and source as they were loaded (the entries of the
    // menu keep what a layout reads).
    bool keep_data_environment = false;
    const QString& path() const { return path_; }

    QTreeWidget* bands = nullptr;
    QLineEdit* i_x = nullptr;
    QLineEdit* i_y = nullptr;
    QLineEdit* i_width = nullptr;
    QLineEdit* i_height = nullptr;
    QLineEdit* i_expression = nullptr;
    QSpinBox* i_fontsize = nullptr;
    QCheckBox* i_bold = nullptr;
    // The layout's setting "show position" and, while it is on, the place of the selected
    // element in inches and centimetres.
    QCheckBox* i_curpos = nullptr;
    QLabel* d_position = nullptr;
    QComboBox* i_bandtype = nullptr;
    QLineEdit* i_bandgroup = nullptr;
    QLineEdit* i_bandheight = nullptr;
    QComboBox* i_groups = nullptr;
    QLineEdit* i_groupname = nullptr;
    QLineEdit* i_groupexpr = nullptr;
    QCheckBox* i_newpage = nullptr;
    QLineEdit* i_source = nullptr;
    QComboBox* i_queries = nullptr;
    QLineEdit* i_queryname = nullptr;
    QPlainTextEdit* i_sql = nullptr;
    QPlainTextEdit* i_parameters = nullptr;

    // A new layout's file name (in the folder); the default asks with a file dialog.
    static std::function<QString(const QString& folder, report::layout_kind kind)> ask_new_name;
    // Shows a preview run (the default: the report preview, modal).
    static std::function<void(std::unique_ptr<report::report_job> job, const QString& title, QWidget* parent)> show_preview;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void fill_tree();
    void show_selected();
    void show_band();
    void fill_groups(int current);
    void show_group();
    void fill_queries(int current);
    void show_query();

    report::layout layout_;
    std::vector<report::named_query> loaded_queries_;
    QString loaded_source_;
    QString path_;
    QString folder_;
    bool create_ = false;
    bool saved_ = false;
    QString selected_;
    int band_ = -1;
    QEventLoop* loop_ = nullptr;
};

}  // namespace shell
