/*
 * Drives a sheet_import engine from two tables: preview shows the rows read from the sheet, assign
 * pairs each target field with an expression and its example. Opening a file reads the sheet, then
 * loads the mapping saved for that file and kind, then works out the examples. Editing an
 * expression or choosing another preview row refreshes examples only, while a new kind reloads the
 * mapping. The filling_ flag keeps the form's own writes into assign from being taken for the
 * user's edits. init() makes the engine, so the methods that reach it must not run earlier.
 */
#include "guests/w_gimport.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

using namespace engines::guests;

namespace guests {

namespace {

using xbase::s;

// Both tables select one whole row at a time; the editable one starts editing on a double click,
// the edit key or any typed key. Single cells can still be locked by their item flags, as
// fill_mapping() does.
QTableWidget* table(QWidget* host, const char* name, bool editable)
{
    auto* t = new QTableWidget(host);
    t->setObjectName(s(name));
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

}  // namespace

// Gives a reference to one function shared by all forms of this class, so assigning to it replaces
// the chooser for each of them. The default gives an empty string when the dialog is cancelled.
std::function<QString(QWidget*, const QString&)>& w_gimport::choose_file()
{
    static std::function<QString(QWidget*, const QString&)> f = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileName(parent, QString(), folder, s("Spreadsheets (*.xls *.xlsx *.ods *.csv)"));
    };
    return f;
}

w_gimport::w_gimport(QWidget* parent) : nelvform(QStringLiteral("w_gimport"), parent)
{
    lorgfirm = false;  // the house is chosen in the form
    using namespace forms;
    const auto box = [](const char* name, nelvtextbox*& out) { return make<nelvtextbox>(s(name)).into(out); };
    // Each button is assigned to its member as the layout is built, so the button group further
    // down can take all three.
    const auto radio = [](const char* name, QRadioButton*& out) {
        return widget([name, &out](QWidget* host) -> QWidget* {
            out = new QRadioButton(host);
            out->setObjectName(s(name));
            return out;
        });
    };
    form_builder().place(
        *this,
        stack({forms::grid({{label(s("filename")), box("i_filename", i_filename).span(3), button("cmdBrowse", cmdBrowse)},
                            {radio("option1", option1), radio("option2", option2), radio("option3", option3),
                             box("i_rule", i_rule).span(2)},
                            {label(s("rowstart")), widget([this](QWidget* host) -> QWidget* {
                                 i_rowstart = new QSpinBox(host);
                                 i_rowstart->setObjectName(s("i_rowstart"));
                                 // The range lets 0 be typed; the handler of editingFinished turns
                                 // it into 1 before the sheet is read.
                                 i_rowstart->setRange(0, 1000000);
                                 return i_rowstart;
                             })},
                            {label(s("orgfirm")), box("i_org", i_org), box("i_firm", i_firm)},
                            {label(s("zip_city")),
                             make<nelvcombobox>(s("i_zip_city_c")).into(i_zip_city_c).then<nelvcombobox>([](nelvcombobox* b) {
                                 b->alias = s("-");  // writes into no table
                             }),
                             widget([this](QWidget* host) -> QWidget* {
                                 d_zip_city_c = new QLabel(host);
                                 d_zip_city_c->setObjectName(s("d_zip_city_c"));
                                 return d_zip_city_c;
                             }).span(3)}})
                   .column_stretch({0, 1, 1, 1, 0}),
               widget([this](QWidget* host) -> QWidget* { return preview = table(host, "preview", false); }),
               widget([this](QWidget* host) -> QWidget* { return assign = table(host, "assign", true); }).stretch(1),
               widget([this](QWidget* host) -> QWidget* {
                   d_result = new QLabel(host);
                   d_result->setObjectName(s("d_result"));
                   d_result->setTextFormat(Qt::PlainText);
                   d_result->setWordWrap(true);
                   return d_result;
               }),
               buttons({button("cmdImport", cmdImport), button("cmdSave", cmdSave), button("cmdUndo", cmdUndo), stretch(),
                        button("cmdClose", cmdClose)})}));
    // The group makes the three buttons exclusive even across layouts. Its ids are the numbers
    // kind() returns and sheet_import::kind is cast from, so all three have to change together.
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(option1, 1);
    kinds->addButton(option2, 2);
    kinds->addButton(option3, 3);
    option1->setChecked(true);
    i_rule->setEnabled(false);
    i_rowstart->setValue(1);
    // Caps the preview at nine line heights of its font; assign has the stretch and takes the room
    // that is left.
    preview->setMaximumHeight(preview->fontMetrics().height() * 9);
    // The columns must exist before init() sets their headings, since heading texts go only to
    // columns that are there.
    assign->setColumnCount(3);
    // idClicked comes from a click and not from setChecked(), so code that switches the kind
    // itself has to refresh the rule box and the mapping too.
    connect(kinds, &QButtonGroup::idClicked, this, [this](int) {
        i_rule->setEnabled(kind() == 3);
        fill_mapping();  // expressions typed and not saved are given up
    });
    connect(i_rowstart, &QSpinBox::editingFinished, this, [this] {
        if (i_rowstart->value() < 1)
            i_rowstart->setValue(1);
        read_sheet();
        // Needed although read_sheet() selects the first row: a sheet without rows leaves no
        // current row, the handler of preview ignores that, and the old examples would stay.
        show_examples();
    });
    connect(i_filename, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses the focus. With "guests.xls" open
        // and the text unchanged nothing is reread, which keeps expressions typed but not saved;
        // with no file open the text goes to open_file() each time.
        if (i_filename->text().trimmed() != QFileInfo(file_).fileName() || file_.isEmpty())
            open_file(i_filename->text().trimmed());
    });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] {
        const QString folder = QDir(installation()->root()).filePath(s("EXCHANGE"));
        const QString chosen = choose_file() ? choose_file()(this, folder) : QString();
        open_file(chosen);  // a cancelled dialog clears the file
    });
    connect(preview, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 while read_sheet() empties the table; there is nothing to show an example
        // for then.
        if (row >= 0)
            show_examples();
    });
    connect(assign, &QTableWidget::cellChanged, this, [this](int row, int column) {
        // Column 1 holds the expressions. The example goes into column 2, so writing it can't set
        // off another round.
        if (!filling_ && column == 1)
            show_example(row);
    });
    connect(i_zip_city_c, &QComboBox::currentTextChanged, this, [this](const QString& code) {
        d_zip_city_c->setText(nelv1.code_descript(s("zip_city_c"), xbase::value(code.trimmed())));
    });
    connect(cmdImport, &QPushButton::clicked, this, [this] { import_click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { save_click(); });
    connect(cmdUndo, &QPushButton::clicked, this, [this] { undo_click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    set_designed_size(720, 560);
    // Escape closes; Enter presses the focused button (the grids keep theirs for editing)
    set_dialog_keys();
}

w_gimport::~w_gimport() = default;

// The base init comes first, since labels and defaults are read through nelv1; the engine comes
// before fill_mapping(), which asks it for the rows.
void w_gimport::init()
{
    nelvform::init();
    engine_ = std::make_unique<sheet_import>(session(), framework::g());
    for (auto [b, row] : {std::pair{option1, "option1"}, std::pair{option2, "option2"}, std::pair{option3, "option3"}})
        if (nelv1.readlabel(s("FC"), s(row)))
            b->setText(nelv1.label());
    QStringList heads;
    for (const char* h : {"fieldname", "expr", "example"})
        heads << (nelv1.readlabel(s("LA"), s(h)) ? nelv1.label() : s(h));
    assign->setHorizontalHeaderLabels(heads);
    assign->setColumnWidth(0, 120);
    assign->setColumnWidth(1, 300);
    // the guest file of the desk's house: the user's own house's, else the installation's
    // (as the guest file opens)
    const auto& g = framework::g();
    const bool own = !g.user.g_userorgc.trimmed().isEmpty();
    const bool installations = !g.run.g_orgc.trimmed().isEmpty();
    // Org and firm come from the same source, chosen by the org alone: a blank user org with a run
    // org "A" takes the run's firm as well, even a blank one. Both boxes stay open to change, and
    // import_click() reads them again.
    i_org->set_value(xbase::value(own ? g.user.g_userorgc : installations ? g.run.g_orgc : g.inst.g_org));
    i_firm->set_value(xbase::value(own ? g.user.g_userfirmc : installations ? g.run.g_firmc : g.inst.g_firm));
    i_zip_city_c->fill();
    const xbase::value format = nelv1.default_value(s("zip_city_c"), xbase::value(s("01")));
    // "01" stands in when the default is absent, is not text or is blank, so the import starts
    // with a format chosen.
    i_zip_city_c->set_value(nelv1.default_st && format.is_text() && !format.text().trimmed().isEmpty() ? format : xbase::value(s("01")));
    cmdUndo->setEnabled(false);
    fill_mapping();
    i_filename->setFocus();
}

// 1 is also the answer when no button is checked.
int w_gimport::kind() const { return option3->isChecked() ? 3 : option2->isChecked() ? 2 : 1; }

// Rebuilds assign from the mapping saved for the current file and kind. Field names and examples
// lose the editable flag, which leaves the expression as the one cell to type in.
void w_gimport::fill_mapping()
{
    filling_ = true;
    const auto rows = engine_->saved_mapping(file_, sheet_import::kind(kind()));
    assign->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        auto* name = new QTableWidgetItem(rows[size_t(i)].fieldname);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        assign->setItem(i, 0, name);
        assign->setItem(i, 1, new QTableWidgetItem(rows[size_t(i)].expr));
        auto* example = new QTableWidgetItem;
        example->setFlags(example->flags() & ~Qt::ItemIsEditable);
        assign->setItem(i, 2, example);
    }
    // Dropped before the examples are worked out, as show_example() sets the flag and clears it
    // itself.
    filling_ = false;
    show_examples();
}

// Empties the preview before loading, so a file that can't be read doesn't leave the former sheet
// on show. The reason is shown only when a file is named; with none, the result line is just
// blank.
void w_gimport::read_sheet()
{
    preview->clear();
    preview->setRowCount(0);
    preview->setColumnCount(0);
    QString why;
    if (!engine_->load(file_, i_rowstart->value(), &why)) {
        d_result->setText(file_.isEmpty() ? QString() : why);
        return;
    }
    d_result->clear();
    const auto& rows = engine_->rows();
    preview->setColumnCount(engine_->columns());
    QStringList heads;
    // Headings count from 1 to match the "(n)" of the expressions: "(3)" is the column headed 3,
    // held at index 2.
    for (int c = 1; c <= engine_->columns(); ++c)
        heads << QString::number(c);
    preview->setHorizontalHeaderLabels(heads);
    preview->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[size_t(r)].size()); ++c)
            preview->setItem(r, c, new QTableWidgetItem(rows[size_t(r)][c]));
    if (!rows.empty())
        preview->setCurrentCell(0, 0);
}

// Takes a bare name, a relative or an absolute path; an empty one closes the current file. Gives
// whether the engine now holds a sheet.
bool w_gimport::open_file(const QString& file)
{
    file_.clear();
    if (!file.isEmpty()) {
        // a bare name is looked for in EXCHANGE
        const QFileInfo fi(QDir(QDir(installation()->root()).filePath(s("EXCHANGE"))), file);
        file_ = fi.absoluteFilePath();
    }
    i_filename->set_value(xbase::value(file_.isEmpty() ? QString() : QFileInfo(file_).fileName()));
    // The sheet is read before the mapping, because fill_mapping() ends by working out examples
    // from the loaded rows.
    read_sheet();
    fill_mapping();
    return engine_->loaded();
}

// Tries the row's expression on the current preview row, or on the first when none is current.
// Without a loaded sheet the example is blanked. A row whose cells aren't all set yet is left
// alone.
void w_gimport::show_example(int row)
{
    QTableWidgetItem* e = assign->item(row, 1);
    QTableWidgetItem* out = assign->item(row, 2);
    if (!e || !out)
        return;
    const int current = qMax(0, preview->currentRow());
    filling_ = true;
    out->setText(engine_->loaded() ? engine_->example(e->text(), current) : QString());
    filling_ = false;
}

void w_gimport::show_examples()
{
    for (int r = 0; r < assign->rowCount(); ++r)
        show_example(r);
}

// Reads the expressions as they stand in the table, saved or not. The name cell is used unchecked,
// as fill_mapping() sets one in each row; a missing expression cell counts as empty.
std::vector<sheet_import::target> w_gimport::mapping() const
{
    std::vector<sheet_import::target> out;
    for (int r = 0; r < assign->rowCount(); ++r)
        out.push_back({assign->item(r, 0)->text(), assign->item(r, 1) ? assign->item(r, 1)->text() : QString()});
    return out;
}

void w_gimport::save_click()
{
    try {
        engine_->save_mapping(file_, mapping());
    } catch (const db::error& e) {
        d_result->setText(e.message());
    }
}

// Does nothing without a loaded sheet. The mapping is saved first; save_click() deals with a store
// error itself, so the import still runs with what the table holds.
bool w_gimport::import_click()
{
    if (!engine_->loaded())
        return false;
    save_click();
    try {
        const auto out = engine_->import(sheet_import::kind(kind()), i_rule->text(), mapping(),
                                         framework::house_key(i_org->text().trimmed(), i_firm->text().trimmed()), i_zip_city_c->currentText().trimmed());
        d_result->setText(out.messages.join(u'\n'));
    } catch (const db::error& e) {
        d_result->setText(e.message());
    }
    // Asked of the engine after success and error alike, so the button follows what it can really
    // take back.
    cmdUndo->setEnabled(engine_->can_undo());
    return true;
}

// done stays false when the store fails, and the error text then goes to the result line.
bool w_gimport::undo_click()
{
    bool done = false;
    try {
        done = engine_->undo();
    } catch (const db::error& e) {
        d_result->setText(e.message());
    }
    cmdUndo->setEnabled(engine_->can_undo());
    return done;
}

}  // namespace guests
