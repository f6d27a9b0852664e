#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

#include <string>
#include <vector>

namespace kl::test {

/// Records every hook it receives as "<label>.<hook>" into a shared journal, so a test can
/// compare the whole order of notifications.
class Probe : public Component {
 public:
  std::vector<std::string>* journal = nullptr;
  std::string label;

  Probe() = default;
  Probe(std::vector<std::string>& j, std::string l) : journal(&j), label(std::move(l)) {}

  void fields(Fields& f) override { f("label", label); }
  void created() override { note("created"); }
  void enabled() override { note("enabled"); }
  void started() override { note("started"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("lateUpdate"); }
  void disabled() override { note("disabled"); }
  void removed() override { note("removed"); }
  void focusLost() override { note("focusLost"); }

  void note(const std::string& what) {
    if (journal) journal->push_back(label + "." + what);
  }
};

}  // namespace kl::test
