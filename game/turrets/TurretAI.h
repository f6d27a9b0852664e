#pragma once

#include "engine/anim/Animator.h"
#include "engine/anim/LineRenderer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "game/common/BonusDamages.h"
#include "game/common/EnemyType.h"
#include "game/turrets/KeyTable.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

// Design note: targeting.
// A turret keeps the enemies inside its range sphere in the order they entered. The target is
// chosen only when that list changes (an enemy enters, leaves, or raises its removal event) and
// is kept while it lives: the earliest-entered enemy still in range. Nothing searches per frame.
// Every entry subscribes to the enemy's removal event through a Ref to the turret, so an event
// that comes after the turret was sold does nothing. A turret beside a crowd sees enemies leave
// every frame: removal finds the entry through an index by handle and only empties it, and the
// list closes its gaps in the turret's update once they are half of it (a search and an erase
// per removal was a tenth of a 10,000-enemy frame).
// The player may give a turret another rule (targetPriority). The default, FirstEntered, is the
// rule above, unchanged. Every other rule ranks the enemies in range (last entered, most health,
// least health, least path left to the keep; ties go to the one that entered first): a turret
// without a live target takes the best of its list, and a newcomer that ranks strictly better
// takes over from a live target. So an entry costs one comparison and only the loss of the
// target (or a change of rule) a pass over the list: a full pass at every entry and exit made a
// 10,000-enemy frame several times slower.
class EnemyAI;
class EnemyStats;

class TurretAI : public kl::Component {
 public:
  enum class TurretAttackType : std::int32_t { Basic = 0, LaserBeam = 1, Bomber = 2 };
  /// Which enemy in range the turret picks; the player cycles it on the turret's menu.
  enum class TargetPriority : std::int32_t { FirstEntered = 0, LastEntered, Strongest, Weakest, ClosestToKeep };
  static constexpr int kTargetPriorityCount = 5;
  struct BonusDamages {
    EnemyType enemyType = EnemyType::walking;
    std::int32_t percentDamage = 0;
    void fields(kl::Fields& f);
  };

  // Run time. Entries of enemies that left are empty until the turret's update closes the gaps
  // (once they are half the list).
  std::vector<kl::Ref<kl::GameObject>> enemiesInRange;
  kl::Ref<kl::GameObject> target;
  // Authored.
  TurretAttackType turretType = TurretAttackType::Basic;
  kl::Ref<kl::LineRenderer> laserLine;
  kl::Ref<kl::GameObject> sparkleFx;
  kl::Ref<kl::Template> bulletOrBombPrefab;
  std::vector<kl::Ref<kl::GameObject>> firePositions;
  std::int32_t barrelCounter = 0;
  bool allAtOnce = true;
  kl::Ref<kl::Template> attackSfx;
  std::vector<BonusDamages> bonusdmgs;
  /// The bonus-damage table, built once and shared with every projectile (they may outlive the
  /// turret, so they share ownership).
  std::shared_ptr<const ::BonusDamages> bonusDic;
  std::vector<float> attackRange{5, 6, 7};
  std::vector<float> timeBetweenAttacks{1, 0.8f, 0.6f};
  std::vector<float> damage{10, 15, 20};
  std::int32_t price = 100;
  std::int32_t turretLevel = 0;
  TargetPriority targetPriority = TargetPriority::FirstEntered;
  float rotateSpeed = 3.f;
  float angle = 10.f;
  // Run time.
  float timeSinceLastAttack = std::numeric_limits<float>::infinity();
  kl::Ref<kl::Animator> anim;
  bool isTurretFacingEnemy = false;
  kl::Vec3 idleLookAtPosition{0.f};
  kl::Ref<kl::AudioSource> laserSfx;

  void fields(kl::Fields& f) override;
  void created() override;
  void started() override;
  void update() override;
  void triggerEntered(kl::Collider& other) override;
  void triggerLeft(kl::Collider& other) override;

  void SetRadius();
  void SetVisualRadius();
  void SetAnimationSpeed();
  void SetIdleLookAtPosition();
  void SetBonusDmgDict();
  const ::BonusDamages& GetBonusDamageDict();
  void SetTarget();
  /// Gives the turret another targeting rule and chooses by it at once.
  void SetTargetPriority(TargetPriority p);
  /// The next rule in the cycle (after the last comes the first again).
  static TargetPriority nextPriority(TargetPriority p);
  /// World distance an enemy still has to walk to the end of its path (+infinity without a path).
  static float pathLeft(const kl::GameObject& enemy);
  void AddEnemyToList(kl::GameObject& enemy);
  void RemoveEnemyFromList(kl::GameObject& enemy);
  void Attack();
  void LevelUp();
  void SetLevel(int lvl);
  std::int32_t GetPrice() const { return price; }
  std::int32_t GetLevel() const { return turretLevel; }
  const std::vector<float>& GetAttackDamages() const { return damage; }
  const std::vector<float>& GetAttackSpeeds() const { return timeBetweenAttacks; }
  const std::vector<float>& GetAttackRanges() const { return attackRange; }
  void UpdateTimers();
  /// The point a turret and its bullets aim at: a quarter of the box collider's height up.
  static kl::Vec3 aimPoint(const kl::GameObject& enemy);

 private:
  float stat(const std::vector<float>& values, const char* name) const;
  void turnToward(kl::Vec3 point);
  void holdOneShot(float interval);
  void fire(const kl::GameObject& muzzle, float dmg);
  kl::GameObject* muzzle(int index) const;
  void closeGaps();
  void chooseByPriority();
  void challenge(kl::GameObject& newcomer, std::size_t entry);
  // The way-points' lengths to the end of the path, summed once per pass over the list.
  struct PathLengths {
    const kl::GameObject* first = nullptr;
    std::size_t count = 0;
    const std::vector<kl::Ref<kl::GameObject>>* list = nullptr;  // the walkers' list they were summed for
    std::vector<float> toEnd;
    // Each way-point's handle and position as the lengths were summed (an empty handle for one
    // that was gone).
    std::vector<kl::Handle> live;
    std::vector<kl::Vec3> at;
  };
  static float pathLeft(const kl::GameObject& enemy, const EnemyAI* walker, PathLengths* lengths);
  // The legs between a list's live way-points, for pathLeft's sum from the enemy along them: an
  // entering enemy is weighed against the live target, each walked leg by leg. Good while no
  // transform has changed since they were measured and the same way-points live.
  struct PathLegs {
    std::shared_ptr<const std::vector<kl::Ref<kl::GameObject>>> list;
    std::uint64_t changes = 0;  // kl::Transform::changes() + 1 when measured; 0: never
    std::vector<float> before;  // from the live way-point before each live one (0: the first)
    std::vector<std::uint8_t> live;
  };
  // pathLeft(enemy) to the bit, from the legs measured (and kept in legs_) where it can.
  float walkLeft(const kl::GameObject& enemy, const EnemyAI* walker);
  // What a ranking reads of an enemy, found through the entry's remembered parts.
  EnemyStats* statsAt(std::size_t entry, const kl::GameObject& o) const;
  EnemyAI* walkerAt(std::size_t entry, const kl::GameObject& o) const;
  // The distance from the walker's object to its way-point `next` of the table; `now` is
  // kl::Transform::changes() + 1.
  static float distanceTo(const EnemyAI& walker, const kl::GameObject& o, const PathLengths& lengths, std::size_t next,
                          std::uint64_t now);
  // pathLeft of the enemy at an entry, inside one ranking pass that shares `lengths`; when it
  // is surely more than `beyond`, perhaps +infinity in its place.
  float pathLeftInPass(std::size_t entry, const kl::GameObject& o, PathLengths& lengths, float beyond) const;
  float score(const kl::GameObject& o, const EnemyStats& s, std::size_t entry, PathLengths* lengths = nullptr) const;
  void enemyRemoved(kl::GameObject& enemy);
  static std::uint64_t key(const kl::GameObject& o) {
    return (std::uint64_t(o.handle().index) << 32) | o.handle().generation;
  }

  // Enemy handle -> its first entry in enemiesInRange and how many entries it has (an enemy whose
  // collider came back enters again without having left), and whether its removal event already
  // reaches this turret. An enemy that left keeps its slot (count 0) while it is subscribed, so
  // an entry costs one probe of one table. Beside a crowd the turrets' tables are many megabytes
  // and nearly every probe misses the cache: a slot is kept to 16 bytes (with its key), a
  // quarter of a cache line, so that it never straddles two.
  struct RangeEntry {
    std::uint32_t index = 0;
    std::uint32_t count : 31 = 0;  // entries: never near 2^31 (each is 8 bytes of the list)
    std::uint32_t subscribed : 1 = 0;
  };
  static_assert(sizeof(RangeEntry) == 8);
  KeyTable<RangeEntry> rangeIndex_;
  // Beside each entry of enemiesInRange: the enemy's stats and walker as they were found when it
  // entered. A rule other than the default ranks the whole list whenever its target leaves,
  // nearly every frame beside a crowd, and searching each enemy's components again made that
  // pass most of a 10,000-enemy frame. An entry still holds while its part lives and is not
  // being removed (parts are only ever appended, so it is still the first of its type). Two
  // lists, since a ranking by path reads only the walkers: each walker's handle, {0, 0} while
  // not looked for (only the path rule looks), {0, 1} when the enemy had none.
  std::vector<kl::Ref<EnemyStats>> rangeStats_;
  mutable std::vector<kl::Handle> rangeWalkers_;
  bool parts() const { return rangeStats_.size() == enemiesInRange.size(); }
  // The walker remembered at an entry of enemy `o`, looked for the first time it is asked.
  EnemyAI* walkerOf(std::size_t entry, const kl::GameObject& o) const;
  std::uint32_t rangeGaps_ = 0;
  PathLegs legs_;
};

inline constexpr std::string_view kTurretAttackTypeNames[] = {"Basic", "LaserBeam", "Bomber"};
constexpr std::span<const std::string_view> enumNames(TurretAI::TurretAttackType) { return kTurretAttackTypeNames; }
inline constexpr std::string_view kTargetPriorityNames[] = {"FirstEntered", "LastEntered", "Strongest", "Weakest",
                                                            "ClosestToKeep"};
constexpr std::span<const std::string_view> enumNames(TurretAI::TargetPriority) { return kTargetPriorityNames; }
