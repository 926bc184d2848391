#pragma once

// The record lives beside the directory clients, which hold the program's
// one value of it.
#include "useraccount.h"
