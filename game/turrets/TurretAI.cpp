#include "game/turrets/TurretAI.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "game/common/Services.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyStats.h"
#include "game/turrets/BombCs.h"
#include "game/turrets/BulletCs.h"
#include "game/turrets/TurretBase.h"

#include <algorithm>
#include <string>

void TurretAI::BonusDamages::fields(kl::Fields& f) {
  f("enemyType", enemyType);
  f("percentDamage", percentDamage);
}

void TurretAI::fields(kl::Fields& f) {
  f("turretType", turretType);
  f("laserLine", laserLine);
  f("sparkleFx", sparkleFx);
  f("bulletOrBombPrefab", bulletOrBombPrefab);
  f("firePositions", firePositions);
  f("allAtOnce", allAtOnce);
  f("attackSfx", attackSfx);
  f("bonusdmgs", bonusdmgs);
  f("attackRange", attackRange);
  f("timeBetweenAttacks", timeBetweenAttacks, kl::kNotNegative);
  f("damage", damage);
  f("price", price);
  f("turretLevel", turretLevel, kl::Range{0, 2});
  f("targetPriority", targetPriority);
  f("rotateSpeed", rotateSpeed);
  f("angle", angle);
}

float TurretAI::stat(const std::vector<float>& values, const char* name) const {
  if (turretLevel >= 0 && turretLevel < static_cast<int>(values.size()))
    return values[static_cast<std::size_t>(turretLevel)];
  kl::diagnostic("TurretAI on " + gameObject().path() + ": no " + name + " for level " + std::to_string(turretLevel));
  return values.empty() ? 0.f : values.back();
}

kl::Vec3 TurretAI::aimPoint(const kl::GameObject& enemy) {
  // The box collider's height; an enemy with only a capsule or a sphere aims by that shape.
  float height = 0.f;
  if (const auto* box = enemy.getComponent<kl::BoxCollider>())
    height = box->size.y;
  else if (const auto* capsule = enemy.getComponent<kl::CapsuleCollider>())
    height = capsule->height;
  else if (const auto* sphere = enemy.getComponent<kl::SphereCollider>())
    height = 2 * sphere->radius;
  return enemy.transform().position() + kl::Vec3(0, 0.25f * height, 0);
}

void TurretAI::created() {
  SetRadius();
  anim = gameObject().getComponentInChildren<kl::Animator>(true);
  SetAnimationSpeed();
  SetIdleLookAtPosition();
  SetBonusDmgDict();
  if (!game::inMenuScene(*this)) {
    kl::GameObject* parent = gameObject().parent();
    kl::GameObject* spot = parent ? parent->parent() : nullptr;
    if (TurretBase* base = spot ? spot->getComponent<TurretBase>() : nullptr) base->UpdateCurrentTurret(this);
  } else {
    SetTarget();
  }
}

void TurretAI::started() {
  if (turretType == TurretAttackType::LaserBeam && !laserSfx)
    if (kl::Template* t = attackSfx.get(); t && t->root())
      laserSfx = scene().instantiate(*t, &gameObject()).getComponent<kl::AudioSource>();
}

void TurretAI::SetRadius() {
  if (auto* sphere = gameObject().getComponent<kl::SphereCollider>()) sphere->radius = stat(attackRange, "attackRange");
  if (!game::inMenuScene(*this)) SetVisualRadius();
}

void TurretAI::SetVisualRadius() {
  // The ring is the second child of the build spot's upgrade/sell menu (the spot's first child).
  kl::GameObject* parent = gameObject().parent();
  kl::GameObject* spot = parent ? parent->parent() : nullptr;
  kl::GameObject* menu = spot ? spot->child(0) : nullptr;
  kl::GameObject* ring = menu ? menu->child(1) : nullptr;
  if (!ring) return;
  const float r = stat(attackRange, "attackRange");
  ring->transform().setLocalScale(kl::Vec3(2 * r, 3, 2 * r));
}

void TurretAI::SetAnimationSpeed() {
  if (kl::Animator* a = anim.get()) {
    const float interval = stat(timeBetweenAttacks, "timeBetweenAttacks");
    a->speed = interval > 0 ? std::max(1.f, 1.f / interval) : 1.f;
  }
}

void TurretAI::SetIdleLookAtPosition() { idleLookAtPosition = transform().position() + kl::Vec3(0, 0, -5); }

void TurretAI::SetBonusDmgDict() {
  if (bonusDic) return;
  auto table = std::make_shared<::BonusDamages>();
  for (const BonusDamages& row : bonusdmgs) (*table)[row.enemyType] = row.percentDamage;
  bonusDic = std::move(table);
}

const ::BonusDamages& TurretAI::GetBonusDamageDict() {
  SetBonusDmgDict();
  return *bonusDic;
}

void TurretAI::SetTarget() {
  if (target) return;  // a live target stays the target
  if (targetPriority != TargetPriority::FirstEntered) {
    chooseByPriority();
    return;
  }
  for (std::size_t i = 0; i < enemiesInRange.size(); ++i)
    if (kl::GameObject* o = enemiesInRange[i].get(); o && statsAt(i, *o)) {
      target = *o;
      return;
    }
}

float TurretAI::pathLeft(const kl::GameObject& enemy) {
  return pathLeft(enemy, enemy.getComponent<EnemyAI>(), nullptr);
}

EnemyStats* TurretAI::statsAt(std::size_t entry, const kl::GameObject& o) const {
  if (parts())
    if (EnemyStats* s = rangeStats_[entry].get(); s && !s->removing() && &s->gameObject() == &o) return s;
  return o.getComponent<EnemyStats>();
}

namespace {
EnemyAI* walkerIn(kl::Handle h) { return static_cast<EnemyAI*>(kl::Object::resolve(h)); }
}  // namespace

EnemyAI* TurretAI::walkerOf(std::size_t entry, const kl::GameObject& o) const {
  kl::Handle& h = rangeWalkers_[entry];
  if (h.index == 0 && h.generation == 0) {  // only the path rule asks: the default never pays for the search
    const EnemyAI* w = o.getComponent<EnemyAI>();
    h = w ? w->handle() : kl::Handle{0, 1};
  }
  return walkerIn(h);
}

EnemyAI* TurretAI::walkerAt(std::size_t entry, const kl::GameObject& o) const {
  if (!parts()) return o.getComponent<EnemyAI>();
  if (EnemyAI* w = walkerOf(entry, o); w && !w->removing() && &w->gameObject() == &o) return w;
  return o.getComponent<EnemyAI>();
}

float TurretAI::pathLeft(const kl::GameObject& enemy, const EnemyAI* walker, PathLengths* lengths) {
  if (!walker || walker->nextWaypoint < 0) return std::numeric_limits<float>::infinity();
  const auto& points = walker->wayPoints;
  const auto next = static_cast<std::size_t>(walker->nextWaypoint);
  if (next >= points.size()) return 0.f;
  const kl::GameObject* ahead = points[next].get();
  if (lengths && ahead && !points.empty()) {
    // Every enemy of a level walks the same way-points: their lengths to the end are summed once.
    if (lengths->count != points.size() || lengths->first != points.front().get()) {
      lengths->count = points.size();
      lengths->first = points.front().get();
      lengths->list = points.shared();
      lengths->toEnd.assign(points.size(), 0.f);
      lengths->live.assign(points.size(), kl::Handle{});
      lengths->at.assign(points.size(), kl::Vec3(0.f));
      const kl::GameObject* after = nullptr;
      for (std::size_t i = points.size(); i-- > 0;) {
        const kl::GameObject* p = points[i].get();
        lengths->toEnd[i] = i + 1 < points.size() ? lengths->toEnd[i + 1] : 0.f;
        if (p && after) lengths->toEnd[i] += glm::distance(p->transform().position(), after->transform().position());
        if (p) {
          after = p;
          lengths->live[i] = points[i].handle();
          lengths->at[i] = p->transform().position();
        }
      }
    }
    return glm::distance(enemy.transform().position(), ahead->transform().position()) + lengths->toEnd[next];
  }
  float left = 0.f;
  kl::Vec3 from = enemy.transform().position();
  for (std::size_t i = next; i < points.size(); ++i)
    if (const kl::GameObject* p = points[i].get()) {
      left += glm::distance(from, p->transform().position());
      from = p->transform().position();
    }
  return left;
}

float TurretAI::walkLeft(const kl::GameObject& enemy, const EnemyAI* walker) {
  if (!walker || walker->nextWaypoint < 0) return std::numeric_limits<float>::infinity();
  const WayPointList& points = walker->wayPoints;
  const auto next = static_cast<std::size_t>(walker->nextWaypoint);
  if (next >= points.size()) return 0.f;
  const std::uint64_t now = kl::Transform::changes() + 1;
  PathLegs& legs = legs_;
  for (bool measured = legs.changes == now && legs.list.get() == points.shared();; measured = false) {
    if (!measured) {
      legs.list = points.hold();
      legs.changes = now;
      legs.before.assign(points.size(), 0.f);
      legs.live.assign(points.size(), 0);
      const kl::GameObject* after = nullptr;
      for (std::size_t i = 0; i < points.size(); ++i)
        if (const kl::GameObject* p = points[i].get()) {
          if (after) legs.before[i] = glm::distance(after->transform().position(), p->transform().position());
          legs.live[i] = 1;
          after = p;
        }
    }
    // The sum pathLeft makes, in its order: the walk to the first live way-point, then leg after
    // leg (the leg before a later live way-point starts from one at or past `next`).
    float left = 0.f;
    bool first = true;
    bool same = true;
    for (std::size_t i = next; i < points.size(); ++i) {
      const kl::GameObject* p = points[i].get();
      if ((p != nullptr) != (legs.live[i] != 0)) {  // a way-point went since: measure again
        same = false;
        break;
      }
      if (!p) continue;
      left += first ? glm::distance(enemy.transform().position(), p->transform().position()) : legs.before[i];
      first = false;
    }
    if (same) return left;
  }
}

inline float TurretAI::distanceTo(const EnemyAI& walker, const kl::GameObject& o, const PathLengths& lengths,
                                  std::size_t next, std::uint64_t now) {
  // The walker keeps the last measure: it holds while nothing has moved, and a way-point's
  // handle names it alone.
  EnemyAI::Measure& m = walker.measured;
  if (m.changes == now && m.to == lengths.live[next]) [[likely]]
    return m.distance;
  m.distance = glm::distance(o.transform().position(), lengths.at[next]);
  m.changes = now;
  m.to = lengths.live[next];
  return m.distance;
}

float TurretAI::pathLeftInPass(std::size_t entry, const kl::GameObject& o, PathLengths& lengths, float beyond) const {
  const EnemyAI* w = nullptr;
  if (parts())
    if (EnemyAI* found = walkerOf(entry, o); found && !found->removing() && &found->gameObject() == &o) w = found;
  if (!w) w = o.getComponent<EnemyAI>();
  // The pass's table holds each way-point's position beside its length to the end: an enemy
  // walking the very list the table was summed for (walkers share it, and it never changes)
  // costs a distance and an addition, as pathLeft works it out, without reading the list.
  if (w && w->nextWaypoint >= 0 && lengths.list) {
    const WayPointList& points = w->wayPoints;
    const auto next = static_cast<std::size_t>(w->nextWaypoint);
    if (points.shared() == lengths.list && next < lengths.count && lengths.live[next].index != 0) {
      // The walk to the way-point only adds to its length to the end (a sum with a distance
      // rounds to no less than it): an enemy whose way-point alone is farther than `beyond`
      // is farther still, and its position need not be read.
      if (lengths.toEnd[next] > beyond) return std::numeric_limits<float>::infinity();
      return distanceTo(*w, o, lengths, next, kl::Transform::changes() + 1) + lengths.toEnd[next];
    }
  }
  return pathLeft(o, w, &lengths);
}

float TurretAI::score(const kl::GameObject& o, const EnemyStats& s, std::size_t entry, PathLengths* lengths) const {
  switch (targetPriority) {
    case TargetPriority::LastEntered:
      return static_cast<float>(entry);
    case TargetPriority::Strongest:
      return s.health;
    case TargetPriority::Weakest:
      return -s.health;
    case TargetPriority::ClosestToKeep:
      return -pathLeft(o, walkerAt(entry, o), lengths);
    case TargetPriority::FirstEntered:
      break;
  }
  return -static_cast<float>(entry);
}

namespace {
void prefetchSlot(kl::Handle h) {
  if (h.index != 0 && h.index < kl::detail::handleSlotCount) __builtin_prefetch(&kl::detail::handleSlots[h.index]);
}
}  // namespace

void TurretAI::chooseByPriority() {
  // Higher scores are better; the earlier entry wins a tie, so a rule that cannot tell two
  // enemies apart falls back to the default order.
  kl::GameObject* best = nullptr;
  float bestScore = 0.f;
  float currentScore = -std::numeric_limits<float>::infinity();
  kl::GameObject* current = target.get();
  PathLengths lengths;
  const bool parts = this->parts();
  const bool path = targetPriority == TargetPriority::ClosestToKeep;
  // statsAt, spelled out: this runs over every enemy in range, nearly every frame.
  const auto statsOf = [&](std::size_t i, const kl::GameObject* o) -> const EnemyStats* {
    if (parts)
      if (EnemyStats* p = rangeStats_[i].get(); p && !p->removing() && &p->gameObject() == o) return p;
    return o->getComponent<EnemyStats>();
  };
  const auto weigh = [&](kl::GameObject* o, float v) {
    if (o == current) currentScore = std::max(currentScore, v);
    if (!best || v > bestScore) {
      best = o;
      bestScore = v;
    }
  };
  // An enemy that cannot even tie with the best so far only needs telling apart from it (it
  // never wins and its score is not kept), unless it is the target, whose score is kept.
  const auto beyond = [&](const kl::GameObject* o) {
    return best && o != current ? -bestScore : std::numeric_limits<float>::infinity();
  };
  if (!path || !parts) {
    for (std::size_t i = 0; i < enemiesInRange.size(); ++i) {
      kl::GameObject* o = enemiesInRange[i].get();
      if (!o) continue;
      const EnemyStats* s = statsOf(i, o);
      if (!s) continue;
      weigh(o, path ? -pathLeftInPass(i, *o, lengths, beyond(o)) : score(*o, *s, i, &lengths));
    }
  } else {
    // The path rule reads a few scattered cache lines of every enemy in range (its walker's
    // handle slot, the walker, now and then its position) and little else. They are asked for
    // ahead, a batch of entries at a time: the walkers' slots two batches ahead, the walkers of
    // the next batch (their slots asked for a batch ago), so that both have come by the time
    // they are taken.
    constexpr std::size_t kBatch = 32;
    const EnemyAI* walkersAhead[2][kBatch];
    const std::size_t n = enemiesInRange.size();
    const auto lookAhead = [&](std::size_t from, const EnemyAI** walkers) {
      const std::size_t count = std::min(kBatch, n - from);
      for (std::size_t k = 0; k < count; ++k) {
        const EnemyAI* w = walkerIn(rangeWalkers_[from + k]);  // none while not looked for
        walkers[k] = w;
        if (w) {
          __builtin_prefetch(w);
          __builtin_prefetch(&w->measured);
        }
      }
    };
    if (n > 0) {
      for (std::size_t j = 0; j < std::min(2 * kBatch, n); ++j) prefetchSlot(rangeWalkers_[j]);
      lookAhead(0, walkersAhead[0]);
    }
    const std::uint64_t now = n > 0 ? kl::Transform::changes() + 1 : 0;  // no transform changes in the pass
    for (std::size_t start = 0, ring = 0; start < n; start += kBatch, ring ^= 1) {
      const std::size_t count = std::min(kBatch, n - start);
      for (std::size_t j = start + 2 * kBatch; j < std::min(start + 3 * kBatch, n); ++j) prefetchSlot(rangeWalkers_[j]);
      if (start + kBatch < n) lookAhead(start + kBatch, walkersAhead[ring ^ 1]);
      const EnemyAI* const* walkers = walkersAhead[ring];
      for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = start + k;
        // A live walker not being removed means a live enemy, its owner (an object and its parts
        // are retired together, the parts first), so the entry itself need not be read (a gap
        // has no walker).
        const EnemyAI* w = walkers[k];
        kl::GameObject* o = nullptr;
        if (w && !w->removing()) {
          o = &w->gameObject();
        } else {
          o = enemiesInRange[i].get();
          if (!o) continue;
          w = walkerOf(i, *o);
          if (w && (w->removing() || &w->gameObject() != o)) w = nullptr;
        }
        // A walker on the list the way-points' table was made for costs a distance (often kept
        // from another turret's pass) and an addition, as pathLeftInPass works it out.
        bool measured = false;
        float left = 0.f;
        if (w && lengths.list && w->wayPoints.shared() == lengths.list && w->nextWaypoint >= 0) {
          const auto next = static_cast<std::size_t>(w->nextWaypoint);
          if (next < lengths.count && lengths.live[next].index != 0) {
            // One whose way-point alone is farther than the best so far (the walk to it only
            // adds) changes nothing, and neither does one measured that does not beat the best,
            // with its stats or without: only the few that may are looked at further.
            if (best && o != current && lengths.toEnd[next] > -bestScore) continue;
            left = distanceTo(*w, *o, lengths, next, now) + lengths.toEnd[next];
            if (best && o != current && !(-left > bestScore)) continue;
            measured = true;
          }
        }
        if (!statsOf(i, o)) continue;
        weigh(o, measured ? -left : -pathLeftInPass(i, *o, lengths, beyond(o)));
      }
    }
  }
  // A live target gives way only to a strictly better one, so equals never make it flicker.
  if (!best || best == current || (current && bestScore <= currentScore)) return;
  if (current) isTurretFacingEnemy = false;  // a new direction: turn before firing
  target = *best;
}

void TurretAI::SetTargetPriority(TargetPriority p) {
  targetPriority = p;
  if (p == TargetPriority::FirstEntered)
    SetTarget();
  else
    chooseByPriority();  // the live target too is weighed against the rest
}

void TurretAI::challenge(kl::GameObject& newcomer, std::size_t entry) {
  // Only the newcomer can outrank a live target: the others were weighed when it was chosen.
  kl::GameObject* current = target.get();
  const EnemyStats* mine = current ? current->getComponent<EnemyStats>() : nullptr;
  const EnemyStats* theirs = statsAt(entry, newcomer);
  if (!mine || !theirs || current == &newcomer) return;
  // The newcomer is the latest entry, so it is last entered; the others compare their scores.
  if (targetPriority == TargetPriority::ClosestToKeep) {
    // score() of each, -pathLeft, with the legs measured once for many newcomers.
    if (-walkLeft(newcomer, walkerAt(entry, newcomer)) <= -walkLeft(*current, current->getComponent<EnemyAI>())) return;
  } else if (targetPriority != TargetPriority::LastEntered &&
             score(newcomer, *theirs, entry) <= score(*current, *mine, 0)) {
    return;
  }
  isTurretFacingEnemy = false;  // a new direction: turn before firing
  target = newcomer;
}

TurretAI::TargetPriority TurretAI::nextPriority(TargetPriority p) {
  return static_cast<TargetPriority>((static_cast<int>(p) + 1) % kTargetPriorityCount);
}

void TurretAI::AddEnemyToList(kl::GameObject& enemy) {
  RangeEntry& r = rangeIndex_.at(key(enemy));
  if (r.count++ == 0) r.index = static_cast<std::uint32_t>(enemiesInRange.size());
  auto* stats = enemy.getComponent<EnemyStats>();
  // One subscription per enemy and turret: an enemy going in and out of the range would
  // otherwise add a listener on every entry. The listener takes every entry the enemy has.
  const bool subscribe = stats && !r.subscribed;
  if (subscribe) r.subscribed = true;
  if (!parts()) {
    rangeStats_.resize(enemiesInRange.size());
    rangeWalkers_.resize(enemiesInRange.size());
  }
  enemiesInRange.emplace_back(enemy);
  rangeStats_.emplace_back(stats);
  rangeWalkers_.emplace_back();
  const std::size_t entry = enemiesInRange.size() - 1;
  if (subscribe)
    stats->removeFromList.push_back([self = kl::Ref<TurretAI>(this)](kl::GameObject& e) {
      if (TurretAI* t = self.get()) t->enemyRemoved(e);
    });
  if (targetPriority != TargetPriority::FirstEntered) challenge(enemy, entry);
  SetTarget();
}

void TurretAI::enemyRemoved(kl::GameObject& enemy) {
  const std::uint64_t k = key(enemy);
  // The listener stays with the enemy: a later death sequence still reaches it.
  if (RangeEntry* r = rangeIndex_.find(k)) r->subscribed = false;
  for (;;) {
    RemoveEnemyFromList(enemy);
    const RangeEntry* r = rangeIndex_.find(k);
    if (!r) break;
    if (r->count == 0) {  // out of range, only remembered for its subscription
      rangeIndex_.erase(k);
      break;
    }
  }
}

void TurretAI::RemoveEnemyFromList(kl::GameObject& enemy) {
  // Its first entry goes, as a search from the front would find it.
  if (RangeEntry* found = rangeIndex_.find(key(enemy)); found && found->count > 0) {
    RangeEntry& r = *found;
    enemiesInRange[r.index].reset();
    if (parts()) rangeWalkers_[r.index] = {};  // a gap has no walker either
    ++rangeGaps_;
    if (--r.count == 0) {
      if (!r.subscribed) rangeIndex_.erase(key(enemy));
    } else {
      while (enemiesInRange[r.index].get() != &enemy) ++r.index;
    }
  }
  if (target.get() == &enemy) target.reset();
  SetTarget();
}

void TurretAI::closeGaps() {
  // Entries of enemies removed meanwhile (retired without their removal event) read empty too:
  // they go with the gaps.
  const bool parts = this->parts();
  std::size_t out = 0;
  for (std::size_t i = 0; i < enemiesInRange.size(); ++i) {
    const kl::Ref<kl::GameObject> r = enemiesInRange[i];
    const kl::Handle h = r.handle();
    const std::uint64_t k = (std::uint64_t(h.index) << 32) | h.generation;
    if (!r.get()) {
      if (h.generation != 0) rangeIndex_.erase(k);
      continue;
    }
    // An enemy's slot names its first live entry, so that entry is where the slot moves with
    // it (its later entries find the slot already moved, to a place before them).
    if (RangeEntry* e = rangeIndex_.find(k); e && e->index == i) e->index = static_cast<std::uint32_t>(out);
    if (parts) {
      rangeStats_[out] = rangeStats_[i];
      rangeWalkers_[out] = rangeWalkers_[i];
    }
    enemiesInRange[out++] = r;
  }
  enemiesInRange.resize(out);
  rangeStats_.resize(parts ? out : 0);
  rangeWalkers_.resize(parts ? out : 0);
  rangeGaps_ = 0;
}

void TurretAI::triggerEntered(kl::Collider& other) {
  if (other.gameObject().compareTag("enemy")) AddEnemyToList(other.gameObject());
}

void TurretAI::triggerLeft(kl::Collider& other) {
  if (other.gameObject().compareTag("enemy")) RemoveEnemyFromList(other.gameObject());
}

void TurretAI::turnToward(kl::Vec3 point) {
  const kl::Vec3 dir = point - transform().position();
  if (glm::dot(dir, dir) < 1e-12f) return;
  transform().setRotation(kl::slerp(transform().rotation(), kl::lookRotation(dir), time().deltaTime * rotateSpeed));
}

void TurretAI::update() {
  // Half the entries empty at most, so each removal pays for one move.
  if (rangeGaps_ > 0 && 2 * rangeGaps_ >= enemiesInRange.size()) closeGaps();
  const float dt = time().deltaTime;
  // Looked up quietly: a missing level was reported when the level was set.
  const float interval = turretLevel >= 0 && turretLevel < static_cast<int>(timeBetweenAttacks.size())
                             ? timeBetweenAttacks[static_cast<std::size_t>(turretLevel)]
                         : timeBetweenAttacks.empty() ? 0.f
                                                      : timeBetweenAttacks.back();
  kl::GameObject* t = target.get();
  const bool laser = turretType == TurretAttackType::LaserBeam;
  if (t) {
    const kl::Vec3 aim = aimPoint(*t);
    if (laser) {
      if (kl::GameObject* fx = sparkleFx.get()) fx->transform().setPosition(aim);
      if (kl::LineRenderer* line = laserLine.get()) {
        if (kl::GameObject* m = muzzle(0)) line->setPosition(0, m->transform().position());
        line->setPosition(1, aim);
      }
    }
    if (timeSinceLastAttack >= interval && isTurretFacingEnemy) {
      if (laser) {
        if (kl::LineRenderer* line = laserLine.get()) line->gameObject().setActive(true);
        if (kl::GameObject* fx = sparkleFx.get()) {
          fx->setActive(true);
          fx->transform().setRotation(kl::lookRotation(-transform().forward()));
        }
        if (kl::AudioSource* s = laserSfx.get(); s && !s->isPlaying()) s->play();
      }
      // The time past the interval carries into the next one, so the fire rate does not round
      // up to whole frames; a frame longer than the interval fires more than once.
      if (interval <= 0) {
        Attack();
        timeSinceLastAttack = 0;
      } else {
        do {
          Attack();
          timeSinceLastAttack -= interval;
        } while (timeSinceLastAttack >= interval && target.get() == t);
      }
    } else {
      turnToward(aim);
      isTurretFacingEnemy = kl::angleDegrees(transform().forward(), aim - transform().position()) < angle;
      holdOneShot(interval);
    }
  } else {
    if (laser) {
      if (kl::LineRenderer* line = laserLine.get()) line->gameObject().setActive(false);
      if (kl::GameObject* fx = sparkleFx.get()) fx->setActive(false);
      if (kl::AudioSource* s = laserSfx.get(); s && s->isPlaying()) s->stop();
    }
    if (kl::angleDegrees(transform().forward(), idleLookAtPosition - transform().position()) > 1.f)
      turnToward(idleLookAtPosition);
    isTurretFacingEnemy = false;
    holdOneShot(interval);
  }
  timeSinceLastAttack += dt;
}

void TurretAI::holdOneShot(float interval) {
  // A turret that could not fire when it was ready (no target, still turning) keeps at most
  // the one shot it is ready for: it never makes up the missed ones in a burst.
  timeSinceLastAttack = std::min(timeSinceLastAttack, std::max(interval, 0.f));
}

kl::GameObject* TurretAI::muzzle(int index) const {
  if (index < 0 || index >= static_cast<int>(firePositions.size())) return nullptr;
  return firePositions[static_cast<std::size_t>(index)].get();
}

void TurretAI::fire(const kl::GameObject& from, float dmg) {
  kl::Template* t = bulletOrBombPrefab.get();
  if (!t || !t->root()) return;
  kl::GameObject& shot = scene().instantiate(*t, from.transform().position(), kl::Quat(1, 0, 0, 0));
  kl::GameObject* aim = target.get();
  if (turretType == TurretAttackType::Bomber) {
    if (auto* bomb = shot.getComponent<BombCs>())
      bomb->SetTarget(aim ? aim->transform().position() : from.transform().position(), dmg, bonusDic);
  } else if (auto* bullet = shot.getComponent<BulletCs>()) {
    bullet->SetTarget(aim, dmg, bonusDic);
  }
}

void TurretAI::Attack() {
  SetBonusDmgDict();
  const float d = stat(damage, "damage");
  const int n = static_cast<int>(firePositions.size());
  kl::GameObject* t = target.get();
  EnemyStats* stats = t ? t->getComponent<EnemyStats>() : nullptr;
  if (turretType == TurretAttackType::LaserBeam) {
    if (stats) stats->TakeDamage(d, *bonusDic);
    return;
  }
  auto volley = [&](float each) {
    if (n <= 1) {
      if (kl::GameObject* m = muzzle(0)) fire(*m, d);
    } else if (!allAtOnce) {
      if (kl::GameObject* m = muzzle(barrelCounter % n)) fire(*m, d);
      barrelCounter = (barrelCounter + 1) % n;
    } else {
      for (int i = 0; i < n; ++i)
        if (kl::GameObject* m = muzzle(i)) fire(*m, each);
    }
  };
  if (turretType == TurretAttackType::Basic) {
    if (kl::Animator* a = anim.get()) a->setTrigger("fireTrigger");
    if (bulletOrBombPrefab)
      volley(n > 0 ? d / static_cast<float>(n) : d);
    else if (stats)
      stats->TakeDamage(d, *bonusDic);
  } else {
    volley(d);  // every bomb of a volley carries the full damage
  }
  game::spawnTimed(scene(), attackSfx.get(), transform().position(), 1.f);
}

void TurretAI::LevelUp() {
  turretLevel = std::min(turretLevel + 1, 2);
  SetRadius();
  SetAnimationSpeed();
}

void TurretAI::SetLevel(int lvl) {
  turretLevel = lvl;
  SetRadius();
  SetAnimationSpeed();
}

void TurretAI::UpdateTimers() { timeSinceLastAttack += time().deltaTime; }
