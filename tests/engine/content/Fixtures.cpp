/*
 * Registers the fixture types under the names that the JSON test content uses.
 */
#include "tests/engine/content/Fixtures.h"

#include "engine/core/TypeRegistry.h"

namespace kl::test {

void registerFixtureTypes() {
  TypeRegistry::instance().component<Holder>("Holder");
  TypeRegistry::instance().asset<Tank>("Tank");
}

}  // namespace kl::test
