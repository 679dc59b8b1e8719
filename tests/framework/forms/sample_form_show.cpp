// Shows the sample form in a main window as the program would, for a look at it: in the
// list ("browse"), on a record in edit mode ("edit"), or after a save that stopped on a
// duplicate key ("error"). Quits by itself after a moment. Not a test.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>

#include "sample_form.h"

// Writes labels, codes and eight rooms into a fresh installation, then opens the sample form
// inside a main window and drives it through its button bar. The data comes first, since the form
// reads its texts and rows when it starts. The main window's area must be registered before the
// form is shown, so that the form can open in it. The first argument picks the state to stop in;
// any word other than "edit" or "error" leaves the form browsing.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("browse");
    framework::g() = {};
    // Padded to ten characters, the length of the `user` field in t_room.
    framework::g().user.g_user = QStringLiteral("ANNA      ");
    fixture::forms_installation h;
    h.inst->seed(QStringLiteral("c_label"), QStringLiteral(HQ_SEED_DIR "/hqfix/c_label/forms.tsv"));
    h.row("s_firm", {{"org", "001"}, {"firm", "001"}, {"descript", "Seaside Hostel"}});
    h.label("FC", "", "s_room", "", "Rooms");
    // These three fields appear both as prompts on the record and as columns in the list, so they
    // carry a header and a width too. The widths equal those sample_form gives its columns.
    h.label("LA", "", "", "room", "Room:", {{"header", "Room"}, {"width", 90}});
    h.label("LA", "", "", "descript", "Description:", {{"header", "Description"}, {"width", 260}});
    h.label("LA", "", "", "beds", "Beds:", {{"header", "Beds"}, {"width", 60}, {"alignright", 1}, {"applyprops", "Y"}});
    const char* prompts[][2] = {{"org", "Organisation:"}, {"firm", "House:"}, {"kind", "Room kind:"}, {"arrival", "Ready from:"}, {"active", "In use"},
                                {"floor", "Floor:"}, {"notes", "Notes:"}};
    for (const auto& p : prompts)
        h.label("LA", "", "", QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
    // The form's own rows: its pages, the floors of the option group, the stamps' prompt.
    const char* form_rows[][2] = {{"Page1", "List"}, {"Page2", "Room"}, {"Option1", "Ground"},
                                  {"Option2", "First"}, {"Option3", "Second"}};
    // The names are stored in lower case, so the page whose object name is Page1 gets its text
    // from the row "page1".
    for (const auto& r : form_rows)
        h.label("FC", "", "s_room", QString::fromLatin1(r[0]).toLower(), QString::fromLatin1(r[1]));
    h.label("LA", "", "", "recinfo", "Last change:");
    h.code("kind", "DO");
    h.descript("kind", "DO", "Dormitory");
    h.code("kind", "TW");
    h.descript("kind", "TW", "Twin room");
    h.code("kind", "FA");
    h.descript("kind", "FA", "Family room");
    // The first name holds markup on purpose of display: a control that reads rich text would show
    // North in bold, one that shows plain text would show the tags.
    const char* names[] = {"Dormitory <b>North</b>", "Twin with balcony", "Family room", "Single", "Dormitory South",
                           "Double, sea view", "Attic room", "Garden suite"};
    // The values cycle so that the rows differ. For i = 3 this gives room 104, "Single", with 4
    // beds, kind DO, floor 1, ready from 4 May 2024, and it is the one room not in use.
    for (int i = 0; i < 8; ++i)
        h.row("t_room", {{"org", "001"}, {"firm", "001"}, {"room", QString::number(101 + i)},
                         {"descript", QString::fromUtf8(names[i])}, {"beds", (i % 4) + 1},
                         {"kind", i % 3 == 0 ? "DO" : i % 3 == 1 ? "TW" : "FA"}, {"active", i != 3},
                         {"floor", (i % 3) + 1}, {"arrival", xbase::date::from_ymd(2024, 5, 1 + i)},
                         {"notes", "Window to the garden.\nBeds by the wall."}});

    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(900, 600);
    main.show();
    nelvform::set_mdi_area(area);
    auto* f = new fixture::sample_form;
    f->start();
    f->show_form();
    f->bar->cmdnext_click();
    f->bar->cmdnext_click();
    if (mode == QLatin1String("edit") || mode == QLatin1String("error")) {
        if (mode == QLatin1String("edit")) {
            f->bar->cmdedit_click();
        } else {
            // The first click starts a new record and the second one saves it. Room 102 was
            // already written by the loop above (i = 1), so the save stops on the unique key lkey.
            f->bar->cmdadd_click();
            forms::input(*f->i_room, QStringLiteral("102"));
            f->bar->cmdadd_click();
        }
    }
    // Counts from here, after the form has been driven to its state, and leaves eight seconds to
    // look at it.
    QTimer::singleShot(8000, &app, &QApplication::quit);
    return app.exec();
}
