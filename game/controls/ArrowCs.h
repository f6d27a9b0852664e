#pragma once

#include "engine/core/Component.h"

/// One arrow of the arrow volley: hurts the first enemy it touches and disappears; lives 3 s.
/// Its motion comes from its template (a falling rigid body).
class ArrowCs : public kl::Component {
 public:
  float damage = 10.f;
  float speed = 10.f;

  void fields(kl::Fields& f) override;
  void started() override;
  void triggerEntered(kl::Collider& other) override { touched(other); }
  void contact(kl::Collider& other) override { touched(other); }

 private:
  void touched(kl::Collider& other);
  bool hit_ = false;
};
