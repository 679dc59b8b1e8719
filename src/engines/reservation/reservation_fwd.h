// Declarations of the reservation engine's classes that headers name without using.
// Includes nothing.
#pragma once

class f_hq;
