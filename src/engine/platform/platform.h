#pragma once
// What the game asks of the device: who the app is, where its files live, opening web
// addresses, the network's reachability, and the phone's services (share and mail intents,
// installed apps, local notifications, game services).
//
// On the desktop the phone's services are local stand-ins. They behave the way the game can
// observe the real ones behaving: answers that come later on a phone come in a later
// Platform::Pump(), each can be set to fail, and every call is written to a call log that
// tests read. Nothing here runs a shell.
//
// All of it is main-thread state, except the call log (ad SDK threads record loads too) and
// the second remote-configuration service, whose answers come on its worker thread.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/base.h"

namespace engine {

struct AppIdentity {
    std::string packageName = "com.tamsel.kelvarin";  // the installed application's id
    std::string productName = "Kelvarin";
    std::string version = "1.0.0";
    std::string platformName = "Linux";  // the running platform
};

enum class NetworkReachability { NotReachable, ViaCarrier, ViaLocalArea };

// Everything the stand-ins are driven by. Fill with designated initialisers.
struct PlatformSettings {
    AppIdentity identity;
    NetworkReachability reachability = NetworkReachability::ViaLocalArea;
    // Hand accepted addresses to the desktop's opener (xdg-open, started without a shell).
    // Off by default: addresses are only recorded. The window build turns it on.
    bool launchUrls = false;
    // Package names that count as installed on this device.
    std::vector<std::string> installedApps;
    // Share, mail and app launches report failure (they are still recorded).
    bool intentsFail = false;
    // Game services: whether sign-in succeeds, whether score reports fail, and how many
    // Platform::Pump() calls pass before an answer arrives (at least 1).
    bool signInSucceeds = true;
    bool scoreReportsFail = false;
    int serviceAnswerPumps = 1;
};

// One recorded call: its name ("OpenURL", "Share", "Mail", "LaunchApp",
// "ScheduleNotification", "CancelNotification", "CancelAllNotifications", "SignIn",
// "ReportScore", "ShowLeaderboard") and its arguments as text, in call order.
struct PlatformCall {
    std::string name;
    std::vector<std::string> args;
    bool operator==(const PlatformCall&) const = default;
};

namespace Platform {

const PlatformSettings& Settings();
// Replaces every setting at once (fields left out take their defaults).
void Configure(PlatformSettings settings);
const AppIdentity& Identity();

// The setting, except that the HTTP client's offline switch reads as NotReachable, so the
// two never disagree.
NetworkReachability Reachability();
bool IsInternetReachable();

// Opens a web address in the browser. Only http, https and mailto addresses are accepted;
// anything else (including "market:" store links, which callers turn into the store's https
// page) is refused with a warning and returns false. Accepted addresses are recorded, and
// handed to xdg-open when `launchUrls` is set.
bool OpenURL(std::string_view url);
// Accepted addresses, oldest first.
const std::vector<std::string>& OpenedURLs();

// Intents. Recorded; they return false when `intentsFail` is set.
bool Share(std::string_view text, std::string_view subject);
bool Mail(std::string_view to, std::string_view subject, std::string_view body);

bool IsAppInstalled(std::string_view packageName);
// Recorded; false when the app is not installed or `intentsFail` is set.
bool LaunchApp(std::string_view packageName);

const std::vector<PlatformCall>& Calls();
std::vector<PlatformCall> CallsNamed(std::string_view name);
void ClearCalls();

// Once per frame from the frame loop: delivers answers that are due and reaps finished
// opener processes. Answer callbacks run here; an exception from one is logged.
void Pump();

}  // namespace Platform

// Outcome of a file operation that returns nothing else.
struct FileStatus {
    bool ok = true;
    std::string error;  // empty when ok
    explicit operator bool() const { return ok; }
};

// Joins `relative` to `root` when the result stays inside `root`: no absolute name, no ".."
// part, no NUL byte, not empty. Purely lexical; for names made from outside text.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& root,
                                                   std::string_view relative);

// The player's data folder and the file operations inside it. Every name is relative to the
// root and checked with ResolveInside; a name that would leave the folder fails (and logs a
// warning). Failures are returned, never thrown. Writes replace files atomically (temporary
// file, flush to disk, rename), so a crash leaves the old or the new content, never a mix.
// Writes do not create missing sub-folders (CreateDirectory does); the root itself is created
// on the first write.
class DataFolder {
public:
    // $XDG_DATA_HOME/kelvarin, or ~/.local/share/kelvarin.
    static std::filesystem::path DefaultRoot();
    // The root in use: DefaultRoot() until SetRoot (made absolute there).
    static std::filesystem::path Root();
    static void SetRoot(const std::filesystem::path& root);

    // The absolute path of a name inside the folder, or none when the name is refused.
    static std::optional<std::filesystem::path> Path(std::string_view name);

    static bool Exists(std::string_view name);           // a regular file
    static bool DirectoryExists(std::string_view name);  // "" or "." is the root

    static std::optional<std::vector<std::uint8_t>> ReadBytes(std::string_view name,
                                                              std::string* error = nullptr);
    static std::optional<std::string> ReadText(std::string_view name, std::string* error = nullptr);

    static FileStatus WriteBytes(std::string_view name, std::span<const std::uint8_t> bytes);
    static FileStatus WriteText(std::string_view name, std::string_view text);
    // Removes a file; a file that is already absent counts as removed.
    static FileStatus Delete(std::string_view name);
    // Creates the folder and any missing parents; an existing folder is fine.
    static FileStatus CreateDirectory(std::string_view name);
    // Names of the regular files directly in `folder` ("" is the root), sorted. Temporary
    // files of unfinished writes are left out.
    static std::vector<std::string> ListFiles(std::string_view folder = {});
    // Renames a file to an unused name beside it (name + ".corrupt", then ".corrupt-1", ...)
    // so a damaged file is kept for inspection while a fresh one takes its place. Returns
    // the new name.
    static std::optional<std::string> MoveAside(std::string_view name,
                                                std::string* error = nullptr);

    // Removes the temporary files of writes that never finished (a crash or a kill during a
    // save leaves them) anywhere in the folder: those last changed before `before`. Start-up
    // passes DataFolderLock::takenAt(), so no write of the running process is touched.
    // Returns the names removed, relative to the root.
    static std::vector<std::string> SweepTemporaryFiles(std::filesystem::file_time_type before);

    // While set, every write, delete, folder creation and move fails as a full disk would.
    static void SetWriteFailureForTests(bool fail);
};

// The data folder held by one running process: "folder.lock" in the root, locked with flock
// for as long as the object lives, so two running copies of the game never share player data.
// The lock goes with its process, so a lock file left by a copy that crashed or was killed is
// taken over. The file holds the holder's process id, for the refusal a second copy gives.
class DataFolderLock {
public:
    static constexpr std::string_view kFileName = "folder.lock";

    // Takes the lock of the current root, creating the root when missing. None, with `error`
    // set, when another process holds it or the file cannot be made.
    static std::optional<DataFolderLock> Acquire(std::string* error);

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    ~DataFolderLock();

    // When the lock was taken, by the folder's own clock: files last changed before it were
    // written by an earlier process.
    std::filesystem::file_time_type takenAt() const { return takenAt_; }

private:
    DataFolderLock(int fd, std::filesystem::file_time_type takenAt);

    int fd_ = -1;
    std::filesystem::file_time_type takenAt_;
};

// A repeating or one-off local notification.
struct NotificationDef {
    int id = 0;
    std::string title;
    std::string body;
    std::int64_t fireTimeUnixMs = 0;    // first showing, milliseconds since 1970-01-01 UTC
    std::int64_t repeatIntervalMs = 0;  // 0: shows once
    std::string channel = "default";
    std::array<std::uint8_t, 4> colorRgba = {255, 255, 255, 255};
    bool sound = true;
    bool vibrate = true;
    bool lights = true;
    std::string bigIcon;
    std::string soundName;  // empty: the default sound
    bool operator==(const NotificationDef&) const = default;
};

// The schedule is kept in "notifications.json" in the data folder, so a later run sees what
// an earlier one scheduled, as the device's own schedule would. One entry per id.
namespace Notifications {
inline constexpr std::string_view kFileName = "notifications.json";
// Adds or replaces the notification with this id. False (and the schedule unchanged) when
// it cannot be stored or the interval is negative.
bool Schedule(const NotificationDef& notification);
// Removes one; an id that is not scheduled is no error. False when the file cannot be stored.
bool Cancel(int id);
bool CancelAll();
// The stored schedule, ordered by id. A damaged file is moved aside and reads as empty.
std::vector<NotificationDef> Pending();
}  // namespace Notifications

// Sign-in and leaderboards. Answers arrive in a later Platform::Pump().
namespace GameServices {
using Answer = std::function<void(bool ok)>;
// Starts a sign-in; `onDone` gets the outcome (`signInSucceeds`). Signing in while signed in
// answers true.
void SignIn(Answer onDone = {});
bool IsSignedIn();
void SignOut();
// Reports a score to a leaderboard by its id. Fails when not signed in or when
// `scoreReportsFail` is set.
void ReportScore(std::string_view board, std::int64_t score, Answer onDone = {});
// Opens the leaderboard screen (all boards when `board` is empty). Recorded; false when not
// signed in.
bool ShowLeaderboard(std::string_view board = {});
}  // namespace GameServices

// The two remote-configuration services. Both serve "remote_config.json" of the data folder:
// one object of key -> value, a value that is not text served as its JSON text. Without the
// file the first service answers with no values and the second one's fetch fails; a file
// that does not parse logs one error with its path and counts as absent.
namespace RemoteConfig {
inline constexpr std::string_view kFileName = "remote_config.json";
using Values = std::map<std::string, std::string, std::less<>>;

// The first service: a fetch answers in a later Platform::Pump() with the values.
void FetchConfigs(std::function<void(const Values&)> onFetched);

// The second service. Its dependency check and fetch continue on a worker thread, so their
// answers come on that thread.
void CheckDependencies(std::function<void(bool available)> onDone);
void SetDefault(std::string key, std::string value);
void Fetch(int cacheAgeSeconds, std::function<void(bool success)> onDone);
// Makes the last successful fetch's values the served ones.
void Activate();
// The served value, else the default, else empty (0, false).
std::string GetString(std::string_view key);
std::int64_t GetLong(std::string_view key);
bool GetBool(std::string_view key);
// Waits until the worker threads started so far have finished.
void JoinWorkers();

// Test controls: pumps before the first service answers (at least 1; it never answers when
// silenced), the second service's worker delay, silence and failing dependency check.
struct TestControls {
    int firstAnswerPumps = 1;
    bool firstSilent = false;
    int secondDelayMs = 0;
    bool secondSilent = false;
    bool dependenciesFail = false;
};
void SetTestControls(TestControls controls);
}  // namespace RemoteConfig

// What the two ad networks' stand-ins share: the units' behaviour, the run's fill mode, their
// clock and the one full-screen ad on screen.
namespace AdNetworks {
enum class ShowOutcome { Finish, Skip, Fail, NoReport };

// How a unit behaves: the delay before a load answers, loads that fail before one fills (-1:
// it never fills) and how long an ad stays on screen.
struct UnitSettings {
    double loadDelaySeconds = 1.0;
    int failuresFirst = 0;
    double adSeconds = 3.0;
};

// "ad_networks.json" of the data folder sets both networks' units:
//   {"defaults": UNIT, "units": {"<unit or placement id>": UNIT}}
// with UNIT {"loadDelay": seconds, "fill": "fills" | "never" | n (fails n times first),
// "adSeconds": seconds}; a key left out keeps 1 s, fills, 3 s. Without the file every unit
// takes those; a file that does not parse logs one error with its path and counts as absent.
inline constexpr std::string_view kFileName = "ad_networks.json";
void LoadSettings();

// A whole run's mode: every load fills, none fills, or every show fails to show.
enum class RunMode { Fill, NoFill, Fail };
void SetRunMode(std::optional<RunMode> mode);

// The stand-ins' clock, in seconds. Real time, unless the driver takes it over: then it
// starts at 0 and only Advance moves it (the app hands it each frame's real seconds, so a headless run, whose
// frames are 1/60 s, sees the same ads at the same frames every time).
void UseManualClock(bool manual);
void Advance(double seconds);
double Now();

// The full-screen ad on screen, if any: its network ("mobile ads" or "video ads"), its kind
// ("interstitial", "rewarded" or "video") and unit, and the seconds until it ends by itself.
struct ShownAd {
    std::string network;
    std::string kind;
    std::string unitId;
    double secondsLeft = 0;
};
std::optional<ShownAd> Showing();
// Ends the ad on screen now with `outcome` instead of its own.
void EndShownAd(ShowOutcome outcome);
}  // namespace AdNetworks

// The video-ads network. Every listener call comes in a later Platform::Pump(), on the main
// thread; a listener must Forget itself before it goes away.
namespace VideoAds {
class Listener {
public:
    virtual ~Listener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(int error, const std::string& message) = 0;
    virtual void OnAdLoaded(const std::string& placementId) = 0;
    virtual void OnFailedToLoad(const std::string& placementId, int error, const std::string& message) = 0;
    virtual void OnShowFailure(const std::string& placementId, int error, const std::string& message) = 0;
    virtual void OnShowStart(const std::string& placementId) = 0;
    virtual void OnShowClick(const std::string& placementId) = 0;
    // state: skipped 0, completed 1, unknown 2
    virtual void OnShowComplete(const std::string& placementId, int state) = 0;
};
using ShowOutcome = AdNetworks::ShowOutcome;
using UnitSettings = AdNetworks::UnitSettings;

void Initialize(const std::string& appId, bool testMode, Listener* listener);
void Load(const std::string& placementId, Listener* listener);
// Shows a loaded placement: the start a pump later, the completion once the placement's ad
// length has passed (at least a pump after the start), or the failure a pump later (also
// while another ad is on screen).
void Show(const std::string& placementId, Listener* listener);
void HideBanner(bool destroy);
void Forget(Listener* listener);

// How placements behave (load delay and ad length on the ad clock). Until configured, loads
// and shows answer in the next pump, as a test wants.
void Configure(const std::string& placementId, UnitSettings settings);
void ConfigureDefaults(UnitSettings defaults);
// The ad on screen, if any: its placement and the seconds until it ends by itself.
std::optional<std::pair<std::string, double>> Showing();
void EndShownAd(ShowOutcome outcome);

// Test controls: loads of a placement fail this many times first (-1: always); the next
// shows' outcomes, oldest first (Finish once they run out).
void SetLoadFailures(const std::string& placementId, int failures);
void QueueShowOutcome(ShowOutcome outcome);
}  // namespace VideoAds

// The mobile-ads network. Its events come on the stand-in's own worker thread, in the order
// they happen, as a phone SDK's do; a subscriber must hand game work to the main thread.
// Ad objects are numbered handles (0 is none); a destroyed or unsubscribed object's events are
// dropped, and Destroy or Subscribe waits for an event of that object running on the worker.
namespace MobileAds {
using AdId = int;
enum class BannerSize { Banner, SmartBanner, AnchoredAdaptive };
enum class BannerPlace { Top, Bottom };
// Every field may be left empty.
struct Events {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void(const std::string& message)> failedToShow;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void()> earnedReward;
};

// The completion callback comes on the worker thread.
void Start(std::function<void()> onComplete);
void SetPauseAppDuringFullScreenAds(bool pause);
AdId CreateInterstitial(const std::string& unitId);
AdId CreateRewarded(const std::string& unitId);
AdId CreateBanner(const std::string& unitId, BannerSize size, BannerPlace place);
void Subscribe(AdId ad, Events events);
void Unsubscribe(AdId ad);
// Loads after the unit's load delay: loaded, or failedToLoad when the unit does not fill.
void Load(AdId ad);
bool IsLoaded(AdId ad);
// A loaded full-screen ad opens and stays on screen for the unit's length (or until
// EndShownAd), then ends by the show's outcome; a banner is shown. Showing an ad that is not
// loaded, or while another full-screen ad is on screen, fails to show.
void Show(AdId ad);
void Hide(AdId ad);  // banners
void Destroy(AdId ad);
// The height a loaded banner takes on screen; 0 for none.
float BannerHeightInPixels(AdId ad);

using ShowOutcome = AdNetworks::ShowOutcome;
using UnitSettings = AdNetworks::UnitSettings;
// The full-screen ad on screen, if any.
struct ShownAd {
    std::string unitId;
    bool rewarded = false;
    double secondsLeft = 0;
};
std::optional<ShownAd> Showing();
// Ends the ad on screen now with `outcome` instead of its queued one.
void EndShownAd(ShowOutcome outcome);

// Units not configured take `defaults`.
void Configure(const std::string& unitId, UnitSettings settings);
void ConfigureDefaults(UnitSettings defaults);
// The next shows' outcomes, oldest first (Finish once they run out). A rewarded ad that is
// finished reports earnedReward and closed, in that order unless `closedFirst`.
void QueueShowOutcome(ShowOutcome outcome, bool closedFirst = false);
// Waits until every event that is due by now has been delivered.
void WaitIdle();
}  // namespace MobileAds

// The app store's in-app purchase service. A module and a configuration builder describe the
// products; Initialize starts the service for a listener, which later hears OnInitialized
// (with the controller and the Apple-store extension, present on every platform) or
// OnInitializeFailed. Every answer comes in a later Platform::Pump() and goes to the live
// listener that started last; a listener must Forget itself before it goes away.
//
// Transactions are kept in "purchases.json" of the data folder, so a later run sees what an
// earlier one bought: a purchase is stored pending before anything is delivered; an answer of
// Complete from ProcessPurchase finishes it (a finished non-consumable keeps its receipt at
// every later start), Pending keeps it, and every unfinished transaction goes through
// ProcessPurchase again, in order, after the next start. The products and prices come from a
// price table the app hands over; "purchase_service.json" of the data folder, or the test
// controls, set how the service answers.
namespace Purchasing {
inline constexpr std::string_view kPurchasesFile = "purchases.json";
inline constexpr std::string_view kSettingsFile = "purchase_service.json";

enum class FakeStoreUIMode { Default, StandardUser, DeveloperUser };
enum class ProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };
enum class InitializationFailureReason { PurchasingUnavailable = 0, NoProductsAvailable = 1, AppNotKnown = 2 };
enum class PurchaseFailureReason { Cancelled, Declined, ProductUnavailable, AlreadyOwned, Unknown };
enum class PurchaseProcessingResult { Complete, Pending };

struct ProductMetadata {
    Decimal localizedPrice;
    std::string localizedPriceString;  // "$0.99"
    std::string isoCurrencyCode;       // "USD"
};

struct Product {
    std::string id;  // the full product id
    ProductType type = ProductType::Consumable;
    bool hasReceipt = false;
    bool availableToPurchase = true;
    ProductMetadata metadata;
    std::string receipt;        // empty without a receipt
    std::string transactionID;  // of the purchase being delivered, else of the receipt
};

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
    std::map<std::string, std::string> storeIds;  // store name -> that store's id
};

// The standard module: its development-store dialog mode is only recorded.
struct StandardPurchasingModule {
    FakeStoreUIMode useFakeStoreUIMode = FakeStoreUIMode::Default;
};

class ConfigurationBuilder {
public:
    explicit ConfigurationBuilder(StandardPurchasingModule module) : module_(module) {}
    ConfigurationBuilder& AddProduct(std::string id, ProductType type,
                                     std::map<std::string, std::string> storeIds = {});
    const std::vector<ProductDefinition>& products() const { return products_; }
    const StandardPurchasingModule& module() const { return module_; }
    // The Windows-store configuration's mock billing; only recorded.
    bool useMockBillingSystem = false;

private:
    StandardPurchasingModule module_;
    std::vector<ProductDefinition> products_;
};

class Service;

// What a started service hands its listener; it lives as long as the listener is not
// forgotten, and a later start of the same listener refreshes it.
class StoreController {
public:
    // The registered products the price table knows, in registration order.
    const std::vector<Product>& all() const { return products_; }
    // None for an unknown id.
    const Product* WithID(std::string_view id) const;
    // Starts a purchase: the outcome comes through ProcessPurchase or OnPurchaseFailed.
    void InitiatePurchase(const Product& product);
    void InitiatePurchase(std::string_view productId);

private:
    friend class Service;
    std::vector<Product> products_;
};

class AppleExtensions {
public:
    void RegisterPurchaseDeferredListener(std::function<void(const Product&)> listener);
    // Replays each non-consumable receipt through ProcessPurchase, then calls back.
    void RestoreTransactions(std::function<void(bool)> callback);
};

class StoreListener {
public:
    virtual ~StoreListener() = default;
    virtual void OnInitializeFailed(InitializationFailureReason error) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const Product& purchase) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
    virtual void OnInitialized(StoreController* controller, AppleExtensions* extensions) = 0;
};

// Starts the service for `listener`. A repeat before the answer replaces the pending start,
// so a listener hears one answer.
void Initialize(StoreListener* listener, const ConfigurationBuilder& builder);
void Forget(StoreListener* listener);

// Full id -> price, for every product the store sells (the app's shipped price table).
struct PriceEntry {
    std::string price;  // decimal text, "0.99"
    std::string priceText;
    std::string isoCode;
};
using PriceTable = std::map<std::string, PriceEntry, std::less<>>;
void SetPriceTable(PriceTable table);
// A price table file: one object of full id -> {"price", "priceText", "isoCode"}. A file that
// is missing or does not parse logs one error with its path and gives an empty table.
PriceTable ReadPriceTable(const std::filesystem::path& path);

enum class StartMode { Up, Down, DownThenUp, Silent };
enum class Answer { Complete, Cancel, Fail, Wait, Defer };

struct ServiceSettings {
    StartMode start = StartMode::Up;
    InitializationFailureReason downReason = InitializationFailureReason::PurchasingUnavailable;
    int downTimes = 0;  // DownThenUp: starts that fail before one succeeds
    Answer answer = Answer::Complete;
    PurchaseFailureReason failReason = PurchaseFailureReason::Declined;
    int delayPumps = 1;  // pumps before an answer (at least 1)
    std::vector<std::string> unavailable;
    PriceTable priceOverrides;
    bool operator==(const ServiceSettings&) const = default;
};
// Reads kSettingsFile when present (a file that does not parse logs one error with its path
// and counts as absent), else the defaults; tests set them directly.
void LoadSettings();
void SetSettings(ServiceSettings settings);
const ServiceSettings& Settings();
// The next answers to purchases, oldest first, before the settings' answer.
void QueueAnswer(Answer answer, PurchaseFailureReason failReason = PurchaseFailureReason::Declined);

// A purchase waiting for its answer (Answer::Wait): what the app's purchase sheet shows.
struct WaitingPurchase {
    std::string transactionID;
    Product product;
};
std::optional<WaitingPurchase> OldestWaiting();
// Answers the oldest waiting purchase; false when none waits.
bool AnswerOldest(Answer answer, PurchaseFailureReason failReason = PurchaseFailureReason::Cancelled);

// Stored transactions, for tests and the app's run aids.
struct Transaction {
    std::string transactionID;
    std::string productId;
    ProductType type = ProductType::Consumable;
    bool finished = false;
    bool operator==(const Transaction&) const = default;
};
std::vector<Transaction> StoredTransactions();

// Run-aid hooks: right after a purchase is stored pending, and right after the listener
// answered Complete (before the transaction is marked finished).
struct Hooks {
    std::function<void(const Transaction&)> afterStored;
    std::function<void(const Transaction&)> afterCompleteAnswered;
};
void SetHooks(Hooks hooks);
}  // namespace Purchasing

template <>
struct EnumText<Purchasing::InitializationFailureReason> {
    using R = Purchasing::InitializationFailureReason;
    static constexpr EnumEntry<R> entries[] = {
        {R::PurchasingUnavailable, "PurchasingUnavailable"},
        {R::NoProductsAvailable, "NoProductsAvailable"},
        {R::AppNotKnown, "AppNotKnown"}};
};
template <>
struct EnumText<Purchasing::PurchaseFailureReason> {
    using R = Purchasing::PurchaseFailureReason;
    static constexpr EnumEntry<R> entries[] = {{R::Cancelled, "Cancelled"},
                                               {R::Declined, "Declined"},
                                               {R::ProductUnavailable, "ProductUnavailable"},
                                               {R::AlreadyOwned, "AlreadyOwned"},
                                               {R::Unknown, "Unknown"}};
};
template <>
struct EnumText<Purchasing::ProductType> {
    using T = Purchasing::ProductType;
    static constexpr EnumEntry<T> entries[] = {
        {T::Consumable, "Consumable"}, {T::NonConsumable, "NonConsumable"}, {T::Subscription, "Subscription"}};
};
template <>
struct EnumText<Purchasing::StartMode> {
    using M = Purchasing::StartMode;
    static constexpr EnumEntry<M> entries[] = {
        {M::Up, "up"}, {M::Down, "down"}, {M::DownThenUp, "downThenUp"}, {M::Silent, "silent"}};
};
template <>
struct EnumText<Purchasing::Answer> {
    using A = Purchasing::Answer;
    static constexpr EnumEntry<A> entries[] = {
        {A::Complete, "complete"}, {A::Cancel, "cancel"}, {A::Fail, "fail"}, {A::Wait, "wait"}, {A::Defer, "defer"}};
};
template <>
struct EnumText<Purchasing::FakeStoreUIMode> {
    using M = Purchasing::FakeStoreUIMode;
    static constexpr EnumEntry<M> entries[] = {
        {M::Default, "Default"}, {M::StandardUser, "StandardUser"}, {M::DeveloperUser, "DeveloperUser"}};
};

}  // namespace engine
