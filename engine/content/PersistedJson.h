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
/// values; members naming no field are ignored, as are members whose value does not fit the
/// field, and references (they are only valid in the run that wrote them). False with `error`
/// if the text is not a JSON object.
bool fromPersistedJson(DataAsset& asset, std::string_view text, std::string* error = nullptr);

}  // namespace kl
