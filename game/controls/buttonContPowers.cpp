// buttonCont: building a turret on the selected spot, and the hero powers.

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiSystem.h"
#include "game/battle/EnemySpawner.h"
#include "game/battle/GameStatsController.h"
#include "game/battle/WayPointMap.h"
#include "game/common/Services.h"
#include "game/controls/NukeCs.h"
#include "game/controls/PriceTag.h"
#include "game/controls/buttonCont.h"
#include "game/turrets/TurretAI.h"
#include "game/turrets/TurretBase.h"

#include <algorithm>
#include <cmath>
#include <string>

void buttonCont::CreateTurret(int id) {
  TurretPrefabs* catalogue = turretPrefabs.get();
  kl::Template* t = catalogue ? catalogue->GetPrefab(id) : nullptr;
  // The price is read from the template, so it is known before any turret is made.
  TurretAI* ai = t && t->root() ? t->root()->getComponentInChildren<TurretAI>(true) : nullptr;
  GameStatsController* g = gmStat.get();
  kl::GameObject* spot = tr.get();
  // The selection stays on a spot after a build: a second build there would never register
  // with the spot and its coins would be lost, so a spot that holds a turret takes none.
  const TurretBase* base = spot ? spot->getComponent<TurretBase>() : nullptr;
  const bool occupied = base && base->CurrentTurret;
  // BuySomething stands last because it spends the coins: the chain reaches it only when every
  // other condition holds, so a refused build costs nothing.
  if (ai && g && spot && !occupied && g->BuySomething(ai->price, pos)) {
    kl::GameObject& turret = scene().instantiate(*t, pos, kl::Quat(1, 0, 0, 0), spot);
    if (kl::Material* m = catalogue->GetMaterial(id)) {
      // The material goes to the renderer on the first child of the turret's first child. A prefab
      // nested differently keeps the material it was made with.
      kl::GameObject* head = turret.child(0);
      kl::GameObject* mesh = head ? head->child(0) : nullptr;
      if (auto* r = mesh ? mesh->getComponent<kl::MeshRenderer>() : nullptr) r->material = m;
    }
  }
  CreativeModeOnOff(false);
}

void buttonCont::initHeroPowers() {
  for (std::size_t i = 0; i < heroPowers.size(); ++i) {
    // A power opens with a quarter of its cooldown left: a cooldown of 40 starts at 10.
    heroPowers[i].timer = heroPowers[i].cooldown * 0.25f;
    kl::GameObject* button = i < heroButtons.size() && heroButtons[i] ? &heroButtons[i]->gameObject() : nullptr;
    // Button i belongs to power i, and its fourth child carries the price label, so reordering a
    // button's children breaks this lookup.
    kl::GameObject* priceObject = button ? button->child(3) : nullptr;
    if (auto* l = priceObject ? priceObject->getComponent<kl::Label>() : nullptr)
      l->setText(std::to_string(heroPowers[i].price));
    if (auto* tag = button ? button->getComponent<PriceTag>() : nullptr) tag->price = heroPowers[i].price;
  }
  if (heroPowers.size() > heroButtons.size())
    kl::diagnostic("buttonCont: " + std::to_string(heroPowers.size()) + " hero powers but only " +
                   std::to_string(heroButtons.size()) + " hero buttons");
}

void buttonCont::UpdateHeroPowerTimers() {
  const float dt = time().deltaTime;
  for (HeroPower& p : heroPowers) p.timer = std::clamp(p.timer - dt, 0.f, p.cooldown);
}

void buttonCont::SetTimers(int id) {
  if (id >= 0 && id < static_cast<int>(heroPowers.size()))
    heroPowers[static_cast<std::size_t>(id)].timer = heroPowers[static_cast<std::size_t>(id)].cooldown;
}

std::array<float, 2> buttonCont::GetTimerRatio(int id) const {
  // An unknown id reads as ready, and the 1 keeps a caller that divides the pair from dividing by
  // zero.
  if (id < 0 || id >= static_cast<int>(heroPowers.size())) return {0.f, 1.f};
  const HeroPower& p = heroPowers[static_cast<std::size_t>(id)];
  return {p.timer, p.cooldown};
}

void buttonCont::UseHeroPower(int ID) {
  if (ID < 0 || ID >= static_cast<int>(heroPowers.size())) return;
  HeroPower& power = heroPowers[static_cast<std::size_t>(ID)];
  // Checked before the purchase, so a tap on a power still cooling down spends nothing.
  if (power.timer > 0) return;
  // The coin pop-up goes where the button stands over the battlefield.
  kl::Vec3 at(0.f);
  kl::UiSystem* ui = engine().module<kl::UiSystem>();
  kl::Camera* cam = kl::Camera::main(scene());
  kl::PhysicsWorld* world = game::physics(*this);
  kl::Button* button =
      ID < static_cast<int>(heroButtons.size()) ? heroButtons[static_cast<std::size_t>(ID)].get() : nullptr;
  // With any of these missing, or a ray that hits nothing within 100 units, the pop-up position
  // stays at the origin and the purchase still goes ahead.
  if (ui && cam && world && button)
    if (auto screen = ui->screenPointOf(button->gameObject()))
      if (auto hit = world->raycast(cam->screenPointToRay(*screen), 100.f)) at = hit->point + kl::Vec3(0, 0.25f, 0);
  GameStatsController* g = gmStat.get();
  if (!g || !g->BuySomething(power.price, at)) return;
  if (ID == 1) {
    std::vector<kl::Vec3> points;
    if (EnemySpawner* s = enmySp.get())
      if (auto* map = s->gameObject().getComponent<WayPointMap>()) {
        // Positions are copied now, so the volley no longer depends on the way-point objects;
        // empty references are skipped.
        for (const auto& w : map->GetWayPointList())
          if (w) points.push_back(w->transform().position());
      }
    startRoutine(FireArrows(volleyPath(points)));
    SetTimers(1);
  } else if (ID == 0) {
    // The strike is only paid for and armed here; PlaceNuke puts the rocket down and starts the
    // cooldown.
    IsNuking = true;
    game::spawnTimed(scene(), nukeWarningSfx.get(), transform().position(), 2.1f);
    if (kl::Template* banner = warningPanel.get(); banner && banner->root())
      if (kl::GameObject* root = hudRoot()) scene().remove(scene().instantiate(*banner, root), 3.f);
  }
}

// Lays points 0.5 apart along each leg's longer axis, holding the other coordinates at the leg's
// start; equal extents go along z. From (0,0,0) to (3,0,1), dx is 3, so k = 2 * 3 - 1 = 5 and x
// runs from 0 to 2.5 at z = 0. The next leg adds (3,0,1) as its own start, so the final way-point
// gets no point. Fewer than two way-points give an empty list.
std::vector<kl::Vec3> buttonCont::volleyPath(const std::vector<kl::Vec3>& w) {
  std::vector<kl::Vec3> out;
  for (std::size_t i = 0; i + 1 < w.size(); ++i) {
    const kl::Vec3 a = w[i], b = w[i + 1];
    out.push_back(a);
    const float dx = std::abs(a.x - b.x), dz = std::abs(a.z - b.z);
    const bool alongX = dx > dz;
    const int k = static_cast<int>(2 * (alongX ? dx : dz) - 1);  // truncated toward zero
    kl::Vec3 p = a;
    for (int j = 0; j < k; ++j) {
      if (alongX)
        p.x += a.x < b.x ? 0.5f : -0.5f;
      else
        p.z += a.z < b.z ? 0.5f : -0.5f;
      out.push_back(alongX ? kl::Vec3(p.x, a.y, a.z) : kl::Vec3(a.x, a.y, p.z));
    }
  }
  return out;
}

// The points come by value because the routine outlives the call that started it and reads them
// over many frames.
kl::Task buttonCont::FireArrows(std::vector<kl::Vec3> points) {
  game::spawnTimed(scene(), arrowSfx.get(), transform().position(), 2.f);
  // One arrow every 0.05 s of game time; a frame longer than that releases every arrow due.
  double due = time().time;
  for (const kl::Vec3& q : points) {
    while (time().time < due) co_await kl::nextFrame();
    kl::Template* arrow = heroPowers.size() > 1 ? heroPowers[1].prefab.get() : nullptr;
    if (arrow && arrow->root()) scene().instantiate(*arrow, kl::Vec3(q.x, 20, q.z), kl::Quat(1, 0, 0, 0));
    // Stepping from the previous due time, not from now, keeps the rate: with one arrow at 0 and
    // the next frame at 0.12, those due at 0.05 and 0.10 fall together and the next waits for
    // 0.15.
    due += 0.05;
  }
}

void buttonCont::PlaceNuke(kl::Vec3 p) {
  kl::Template* rocket = heroPowers.empty() ? nullptr : heroPowers[0].prefab.get();
  if (rocket && rocket->root()) {
    kl::GameObject& r = scene().instantiate(*rocket, p, kl::Quat(1, 0, 0, 0));
    if (auto* n = r.getComponent<NukeCs>()) n->SetPosition(p);
  }
  // Disarms even when no rocket could be made, so the next tap is not taken as another strike.
  IsNuking = false;
  SetTimers(0);
}
