// Declarations of the desk operations' page classes that headers name without using.
// Includes nothing.
#pragma once

namespace desk_api {
class page_host;
class page_report;
}  // namespace desk_api
