#pragma once

#include <string>
#include <string_view>

namespace kl {

class DataAsset;

/// The persisted JSON form of a data asset: one compact object whose members are the asset's
/// fields in declaration order; records are nested objects, lists are arrays, enums integers,
/// references to other engine objects {"instanceID": n} (meaningful only within one run).
std::string toPersistedJson(DataAsset& asset);

/// Overwrites an asset's fields from its persisted form: each member naming a field replaces
/// that field (a list member replaces the whole list); fields without a member keep their
/// values; members naming no field are ignored; references keep their target (they are only
/// valid in the run that wrote them). The text is damaged, and the asset keeps every value it
/// had, when it is not a JSON object, nests deeper than 32 levels, holds a member whose value
/// does not fit its field (wrong kind, integer out of the field's range, non-finite number) or
/// leaves values the asset's persistedProblem() refuses: false with `error` naming the JSON path.
bool fromPersistedJson(DataAsset& asset, std::string_view text, std::string* error = nullptr);

}  // namespace kl
