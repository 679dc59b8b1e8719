// Declarations of the framework's classes that headers name without using (configuration
// access, the installation's globals, house keys, user replication). Includes nothing.
#pragma once

class nelv;

namespace framework {
class house_key;
class user_replication;
struct globals;
}  // namespace framework
