/*
 * Keeps two replaceable handlers in function-local statics, returned by reference so that
 * assigning to the result installs another reader.
 */
#include "engines/sync/answer_readers.h"

namespace engines::sync {

answer_readers::reader& answer_readers::participants()
{
    static reader r = [](run_context&, const QString&) { return 0; };
    return r;
}

answer_readers::reader& answer_readers::roomkeys()
{
    static reader r = [](run_context&, const QString&) { return 0; };
    return r;
}

}  // namespace engines::sync
