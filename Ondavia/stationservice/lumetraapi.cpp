#include "lumetraapi.h"

LumetraAPI::LumetraAPI() = default;

LumetraAPI::~LumetraAPI() = default;
