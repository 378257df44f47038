// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Ownership of jansson values. Depends on jansson. Nothing else: parsing and writing stay with
// the modules that know their formats.
#pragma once

#include <jansson.h>

#include <memory>

namespace eng {

struct JsonDeleter {
    void operator()(json_t* json) const { json_decref(json); }
};
// A jansson value this scope owns (one reference).
using JsonPtr = std::unique_ptr<json_t, JsonDeleter>;

}  // namespace eng
