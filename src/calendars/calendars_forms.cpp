/*
 * Ties each calendar page class to its name in page_host, so that a host can create a page from
 * the name alone.
 */
#include "calendars/calendars_forms.h"

#include "calendars/a_calendar01.h"
#include "calendars/a_calendar02.h"
#include "calendars/a_calendar03.h"
#include "calendars/a_calendar04.h"
#include "calendars/a_calendar05.h"
#include "calendars/a_calendar10.h"
#include "calendars/a_calendar11.h"
#include "calendars/a_calendar18.h"
#include "calendars/a_calendar19.h"
#include "calendars/a_calendar_blocks.h"
#include "desk_api/page_host.h"

namespace calendars {

namespace {

// Registers a factory for one class. The cast gives each factory the same return type, the
// host_grid base, whatever page it builds; the widget handed in becomes the page's constructor
// argument.
template <class page>
void page_class(const char* name)
{
    desk_api::page_host::add_grid_class(QString::fromLatin1(name), [](desk_api::page_host& host, QWidget* w) {
        return static_cast<desk_api::host_grid*>(new page(host, w));
    });
}

}  // namespace

// The names are the lookup keys, so each has to match the name a host asks for.
void register_forms()
{
    page_class<a_calendar01>("a_calendar01");
    page_class<a_calendar02>("a_calendar02");
    page_class<a_calendar03>("a_calendar03");
    page_class<a_calendar04>("a_calendar04");
    page_class<a_calendar05>("a_calendar05");
    page_class<a_calendar10>("a_calendar10");
    page_class<a_calendar11>("a_calendar11");
    page_class<a_calendar18>("a_calendar18");
    page_class<a_calendar19>("a_calendar19");
    page_class<a_calendar_blocks>("a_calendar_blocks");
}

}  // namespace calendars
