/*
 * Simulates a store's purchase service inside the process: a listener starts with its product
 * definitions, is told the outcome in a later pump, and can then buy through its controller. A
 * purchase is written to the data folder before an answer is chosen; the answer then delivers it,
 * removes it, or parks it until AnswerOldest is called. Delivery marks a transaction finished once
 * the listener answers Complete, and a successful start delivers again what is still unfinished.
 * The free functions at the end forward to one Service object, which has no lock of its own, and
 * tests or a settings file steer its answers.
 */
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <tuple>
#include <nlohmann/json.hpp>

#include "engine/platform/platform.h"
#include "engine/platform/platform_state.h"

namespace engine::Purchasing {

using nlohmann::json;

// The service's state for the process: the live listeners with what each registered and was
// handed, the price table, the answer settings and the purchases waiting for an answer.
// Transactions live in the data folder only, so a new engine on the same folder sees them.
class Service {
public:
    // One registered listener. Entries move when listening_ changes, so a pointer from Find must
    // not be used after a Start or Forget, nor after a callback that could call either.
    struct Listening {
        StoreListener* listener = nullptr;
        std::vector<ProductDefinition> definitions;
        int startSerial = 0;  // the pending start that may still answer
        std::unique_ptr<StoreController> controller;
        bool started = false;
    };

    static Service& Get() {
        static Service s;
        return s;
    }

    // The live listener that started last.
    StoreListener* Current() const { return listening_.empty() ? nullptr : listening_.back().listener; }
    Listening* Find(StoreListener* listener) {
        auto it = std::ranges::find(listening_, listener, &Listening::listener);
        return it == listening_.end() ? nullptr : &*it;
    }

    // Registers the listener as the current one, then schedules its answer. The outcome is chosen
    // here, but the product list is built when the answer runs, so prices set in between still
    // count.
    void Start(StoreListener* listener, const ConfigurationBuilder& builder) {
        Listening entry;
        if (Listening* known = Find(listener)) {
            // A restart keeps the old controller and its started flag, so the controller pointer
            // the listener already holds stays valid. The entry is moved out first because the
            // erase destroys it in the list.
            entry = std::move(*known);
            std::erase_if(listening_, [&](const Listening& l) { return l.listener == listener; });
        }
        entry.listener = listener;
        entry.definitions = builder.products();
        // Makes an earlier start of the same listener stale: if two starts are pending with
        // serials 1 and 2, the answer carrying 1 finds 2 in the entry and returns.
        const int serial = ++entry.startSerial;
        listening_.push_back(std::move(entry));

        std::optional<InitializationFailureReason> failure;
        switch (settings.start) {
            // The listener is registered and becomes the current one, yet gets no callback.
            case StartMode::Silent: return;
            case StartMode::Up: break;
            case StartMode::Down: failure = settings.downReason; break;
            case StartMode::DownThenUp:
                // With downTimes 2, the first two starts in this mode fail and the third succeeds.
                // The count is shared by all listeners.
                if (downsAnswered_ < settings.downTimes) {
                    ++downsAnswered_;
                    failure = settings.downReason;
                }
                break;
        }
        platform_detail::DeferBy(settings.delayPumps, [this, listener, serial, failure] {
            // The listener may have been forgotten or restarted since, so it is looked up again
            // before it is touched.
            Listening* l = Find(listener);
            if (l == nullptr || l->startSerial != serial) return;
            if (failure) {
                listener->OnInitializeFailed(*failure);
                return;
            }
            std::vector<Product> products = Products(l->definitions);
            if (products.empty()) {
                listener->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable);
                return;
            }
            // The controller is created once per entry and refilled on later starts. Replacing its
            // list invalidates Product pointers that WithID returned earlier.
            if (!l->controller) l->controller = std::make_unique<StoreController>();
            l->controller->products_ = std::move(products);
            // Set before the callback because Deliver ignores listeners that have not started. The
            // replay below only schedules deliveries, so they reach the listener after
            // OnInitialized has returned.
            l->started = true;
            listener->OnInitialized(l->controller.get(), &extensions_);
            ReplayUnfinished();
        });
    }

    // Destroys the listener's controller as well, so pointers to it end here. A pending start then
    // finds no entry and does nothing, and the listener that started before this one becomes
    // current again if it was the latest.
    void Forget(StoreListener* listener) {
        std::erase_if(listening_, [&](const Listening& l) { return l.listener == listener; });
    }

    // The listener's products that the price table knows, in registration order.
    std::vector<Product> Products(const std::vector<ProductDefinition>& definitions) const {
        std::optional<std::vector<Transaction>> stored;  // read once a receipt could matter
        std::vector<Product> products;
        for (const ProductDefinition& d : definitions) {
            std::optional<ProductMetadata> metadata = Metadata(d.id);
            if (!metadata) continue;
            Product p{.id = d.id, .type = d.type, .metadata = std::move(*metadata)};
            // An unavailable product stays in the list with its price; Purchase is what refuses
            // it.
            p.availableToPurchase = std::ranges::find(settings.unavailable, d.id) == settings.unavailable.end();
            if (d.type != ProductType::Consumable) {
                if (!stored) stored = ReadTransactions();
                for (const Transaction& t : *stored) {
                    // Does not stop at the first match, so with several finished transactions the
                    // one stored last supplies the receipt. Consumables skip this and never show a
                    // receipt in the list.
                    if (t.productId == d.id && t.finished) GiveReceipt(p, t.transactionID);
                }
            }
            products.push_back(std::move(p));
        }
        return products;
    }

    // Looks in the settings' overrides first and in the price table second. An override whose
    // price does not parse makes the product unknown; the table is not tried again.
    std::optional<ProductMetadata> Metadata(std::string_view id) const {
        auto entry = settings.priceOverrides.find(id);
        if (entry == settings.priceOverrides.end()) {
            entry = table.find(id);
            if (entry == table.end()) return std::nullopt;
        }
        std::optional<Decimal> price = ParseDecimal(entry->second.price, CultureInfo::InvariantCulture());
        if (!price) {
            Debug::LogError("Purchase service: the price \"" + entry->second.price + "\" of " + std::string(id) +
                            " is not a decimal; the product is unknown");
            return std::nullopt;
        }
        return ProductMetadata{*price, entry->second.priceText, entry->second.isoCode};
    }

    // Marks the product as bought under this transaction. For product "gems" and transaction "T3"
    // the receipt is a JSON text with Store "LocalStore", TransactionID "T3" and Payload "gems".
    static void GiveReceipt(Product& p, const std::string& transactionID) {
        p.hasReceipt = true;
        p.transactionID = transactionID;
        p.receipt = json{{"Store", "LocalStore"}, {"TransactionID", transactionID}, {"Payload", p.id}}.dump();
    }

    // The product as the current listener's controller lists it, else a bare one.
    Product Describe(std::string_view id) {
        if (Listening* l = Find(Current()); l != nullptr && l->controller) {
            if (const Product* p = l->controller->WithID(id)) return *p;
        }
        return Product{.id = std::string(id)};
    }

    // Checks the product, stores the transaction, then picks an answer. Refusals reach the
    // listener through Fail in a later pump, never inside this call, and they use up no queued
    // answer.
    void Purchase(std::string_view id) {
        platform_detail::Record("PurchaseStart", {std::string(id)});
        StoreListener* listener = Current();
        Listening* l = Find(listener);
        const Product* product = l != nullptr && l->controller ? l->controller->WithID(id) : nullptr;
        if (product == nullptr || !product->availableToPurchase) {
            Fail(Product{.id = std::string(id)}, PurchaseFailureReason::ProductUnavailable);
            return;
        }
        std::vector<Transaction> stored = ReadTransactions();
        // Only a finished transaction counts as owned. Consumables and subscriptions skip this
        // check and can be bought repeatedly.
        if (product->type == ProductType::NonConsumable &&
            std::ranges::any_of(stored, [&](const Transaction& t) { return t.productId == id && t.finished; })) {
            Fail(*product, PurchaseFailureReason::AlreadyOwned);
            return;
        }
        Transaction t{.transactionID = NextTransactionID(stored), .productId = product->id, .type = product->type};
        stored.push_back(t);
        // The transaction has to be on disk before any answer: if the process ends after this
        // point, the next successful start finds and delivers it. Without the record the purchase
        // is refused.
        if (!WriteTransactions(stored)) {
            Fail(*product, PurchaseFailureReason::Unknown);
            return;
        }
        if (hooks.afterStored) hooks.afterStored(t);
        Answer answer = settings.answer;
        PurchaseFailureReason reason = settings.failReason;
        // A queued answer replaces both the configured answer and its reason for this one
        // purchase, oldest first; with an empty queue the settings apply.
        if (!queued.empty()) {
            std::tie(answer, reason) = queued.front();
            queued.pop_front();
        }
        // The answer runs in a later pump, when a new start may have replaced the controller's
        // list, so it carries its own copy of the product.
        Product bought = *product;
        bought.transactionID = t.transactionID;
        if (answer == Answer::Wait) {
            waiting.push_back({t.transactionID, std::move(bought)});
            return;
        }
        AnswerLater(settings.delayPumps, bought, answer, reason);
    }

    // Carries out an answer for a stored purchase. Complete delivers it, Cancel and Fail remove it
    // and report the failure, Defer and Wait park it for AnswerOldest.
    void Resolve(const Product& bought, Answer answer, PurchaseFailureReason reason) {
        switch (answer) {
            case Answer::Complete: Deliver(bought.transactionID); return;
            // Cancel overrides whatever reason was passed, so Cancel with Declined is still
            // reported as Cancelled.
            case Answer::Cancel: reason = PurchaseFailureReason::Cancelled; [[fallthrough]];
            case Answer::Fail: {
                std::vector<Transaction> stored = ReadTransactions();
                // Without this removal the next start would treat the transaction as paid and
                // deliver it.
                std::erase_if(stored, [&](const Transaction& t) { return t.transactionID == bought.transactionID; });
                WriteTransactions(stored);
                // Fail waits delayPumps again on top of the delay before this answer: with
                // delayPumps 2, a failing purchase is resolved in the second pump and reported in
                // the fourth.
                Fail(bought, reason);
                return;
            }
            case Answer::Defer:
                // Parked before the deferred listener is called, so that listener already finds it
                // through OldestWaiting.
                waiting.push_back({bought.transactionID, bought});
                if (deferredListener_) deferredListener_(bought);
                return;
            case Answer::Wait: waiting.push_back({bought.transactionID, bought}); return;
        }
    }

    // Hands a stored, unfinished transaction to the current listener and finishes it when
    // the listener answers Complete.
    void Deliver(const std::string& transactionID) {
        StoreListener* listener = Current();
        Listening* l = Find(listener);
        // Nothing is lost here: the transaction stays stored and unfinished, and the next
        // successful start schedules it again.
        if (l == nullptr || !l->started) return;
        const std::vector<Transaction> stored = ReadTransactions();
        auto it = std::ranges::find(stored, transactionID, &Transaction::transactionID);
        // The same transaction can be scheduled twice, for instance by two starts in a row. The
        // second delivery stops here if the first finished it; a transaction removed meanwhile
        // stops here too.
        if (it == stored.end() || it->finished) return;
        const Transaction t = *it;
        Product p = Describe(t.productId);
        // Describe may return a bare product when the current listener does not list this id, so
        // the type comes from the stored transaction.
        p.type = t.type;
        GiveReceipt(p, t.transactionID);
        // Any other result leaves the transaction unfinished, so a later start hands it over
        // again.
        if (listener->ProcessPurchase(p) != PurchaseProcessingResult::Complete) return;
        if (hooks.afterCompleteAnswered) hooks.afterCompleteAnswered(t);
        // Read afresh because the listener or the hook may have stored another purchase in the
        // meantime; writing back the earlier copy would drop it.
        std::vector<Transaction> now = ReadTransactions();
        for (Transaction& each : now) {
            if (each.transactionID == transactionID) each.finished = true;
        }
        WriteTransactions(now);
    }

    // Purchases this process still waits to answer are not paid for yet; every other
    // unfinished one is (an earlier process stored it, or the game answered it pending).
    void ReplayUnfinished() {
        for (const Transaction& t : ReadTransactions()) {
            // Example: with T1 finished, T2 in the waiting queue and T3 answered pending by the
            // game, only T3 is delivered.
            if (t.finished || answering.contains(t.transactionID) ||
                std::ranges::any_of(waiting, [&](const WaitingPurchase& w) { return w.transactionID == t.transactionID; })) {
                continue;
            }
            platform_detail::DeferBy(1, [this, id = t.transactionID] { Deliver(id); });
        }
    }

    // Answers `bought` in a later pump; until then a start does not deliver it again.
    void AnswerLater(int pumps, const Product& bought, Answer answer, PurchaseFailureReason reason) {
        answering.insert(bought.transactionID);
        platform_detail::DeferBy(pumps, [this, bought, answer, reason] {
            // Cleared before resolving, so that a delivery the listener leaves pending can be
            // replayed by a later start. Left in the set, the transaction would be skipped for the
            // rest of the process.
            answering.erase(bought.transactionID);
            Resolve(bought, answer, reason);
        });
    }

    // Reports to whichever listener is current when the pump comes, not the one that was current
    // at the call. With no listener left the failure is dropped.
    void Fail(const Product& product, PurchaseFailureReason reason) {
        platform_detail::DeferBy(settings.delayPumps, [this, product, reason] {
            if (StoreListener* listener = Current()) listener->OnPurchaseFailed(product, reason);
        });
    }

    // Hands every finished non-consumable to the listener once more. The result of ProcessPurchase
    // is not used, since these transactions are finished already.
    void Restore(std::function<void(bool)> callback) {
        platform_detail::Record("RestoreTransactions", {});
        for (const Transaction& t : ReadTransactions()) {
            if (t.finished && t.type == ProductType::NonConsumable) {
                platform_detail::DeferBy(1, [this, t] {
                    if (StoreListener* listener = Current()) {
                        Product p = Describe(t.productId);
                        GiveReceipt(p, t.transactionID);
                        listener->ProcessPurchase(p);
                    }
                });
            }
        }
        // Scheduled after the products, for the same pump. It reports true even when there was
        // nothing to restore.
        platform_detail::DeferBy(1, [callback = std::move(callback)] {
            if (callback) callback(true);
        });
    }

    // Takes the highest number in use plus one, skipping the leading letter: T1 and T7 give T8,
    // and an empty list gives T1. Text that is not a number counts as 0.
    static std::string NextTransactionID(const std::vector<Transaction>& stored) {
        long highest = 0;
        for (const Transaction& t : stored) {
            if (t.transactionID.size() > 1) highest = std::max(highest, std::strtol(t.transactionID.c_str() + 1, nullptr, 10));
        }
        return "T" + std::to_string(highest + 1);
    }

    // Returns the stored transactions in the order they were added. A missing file means none, but
    // one bad entry condemns the whole file: it is moved aside and even the entries already read
    // are discarded.
    static std::vector<Transaction> ReadTransactions() {
        std::vector<Transaction> stored;
        if (!DataFolder::Exists(kPurchasesFile)) return stored;
        const std::optional<std::string> text = DataFolder::ReadText(kPurchasesFile);
        // With exceptions turned off, a parse error yields a discarded value, which is not an
        // object and so counts as damage, as does a file that could not be read.
        const json root = text ? json::parse(*text, nullptr, false) : json();
        bool damaged = !root.is_object() || !root.contains("transactions") || !root["transactions"].is_array();
        if (!damaged) {
            for (const json& entry : root["transactions"]) {
                std::optional<ProductType> type;
                if (entry.is_object() && entry.value("id", json()).is_string() &&
                    entry.value("product", json()).is_string() && entry.value("finished", json()).is_boolean()) {
                    type = EnumTryParse<ProductType>(entry.value("type", ""));
                }
                if (!type) {
                    damaged = true;
                    break;
                }
                stored.push_back({entry["id"].get<std::string>(), entry["product"].get<std::string>(), *type,
                                  entry["finished"].get<bool>()});
            }
        }
        if (!damaged) return stored;
        std::string error;
        const std::optional<std::string> aside = DataFolder::MoveAside(kPurchasesFile, &error);
        Debug::LogError(DataFolder::Path(kPurchasesFile).value_or(std::string(kPurchasesFile)).string() +
                        " is damaged; " + (aside ? "moved aside to " + *aside : "could not move it aside: " + error) +
                        "; no transactions are known");
        return {};
    }

    // Replaces the whole file, so callers must pass the full list and not just the changed entry.
    // The key names must match those ReadTransactions checks, or the next read would take the file
    // for damaged.
    static bool WriteTransactions(const std::vector<Transaction>& stored) {
        json list = json::array();
        for (const Transaction& t : stored) {
            list.push_back(
                {{"id", t.transactionID}, {"product", t.productId}, {"type", EnumToString(t.type)}, {"finished", t.finished}});
        }
        const FileStatus status = DataFolder::WriteText(kPurchasesFile, json{{"transactions", list}}.dump(1) + "\n");
        if (!status) Debug::LogError("Cannot store the purchase transactions: " + status.error);
        return status.ok;
    }

    PriceTable table;
    ServiceSettings settings;
    // Answers for coming purchases, one used per stored purchase.
    std::deque<std::pair<Answer, PurchaseFailureReason>> queued;
    // Purchases parked by Wait or Defer, answered from the front. Kept in memory only: after a
    // restart of the process their transactions count as paid and are delivered.
    std::deque<WaitingPurchase> waiting;
    std::set<std::string> answering;  // transactions with an answer on its way
    Hooks hooks;
    std::function<void(const Product&)> deferredListener_;

private:
    std::vector<Listening> listening_;  // by start, the latest last
    // Not reset when the settings change.
    int downsAnswered_ = 0;
    AppleExtensions extensions_;
};

namespace {

// Missing text is treated like text that does not parse. The path serves only the log message.
std::optional<json> ReadJsonFile(const std::filesystem::path& path, std::optional<std::string> text,
                                 std::string_view what) {
    json root = text ? json::parse(*text, nullptr, false) : json();
    if (root.is_object()) return root;
    Debug::LogError(path.string() + ": the " + std::string(what) + " does not parse as one JSON object");
    return std::nullopt;
}

// Keeps the usable entries and clears ok if it had to leave one out. It never sets ok to true, so
// the caller must do that first.
PriceTable PricesOf(const json& object, bool& ok) {
    PriceTable prices;
    for (const auto& [id, entry] : object.items()) {
        if (!entry.is_object() || !entry.value("price", json()).is_string()) {
            ok = false;
            continue;
        }
        prices[id] = {entry["price"].get<std::string>(), entry.value("priceText", ""), entry.value("isoCode", "")};
    }
    return prices;
}

}  // namespace

ConfigurationBuilder& ConfigurationBuilder::AddProduct(std::string id, ProductType type,
                                                       std::map<std::string, std::string> storeIds) {
    // Repeated ids are not merged; a later lookup by id finds the first.
    products_.push_back({std::move(id), type, std::move(storeIds)});
    return *this;
}

// The pointer leads into the controller's own list and lasts until the next successful start
// replaces it.
const Product* StoreController::WithID(std::string_view id) const {
    auto it = std::ranges::find(products_, id, &Product::id);
    return it == products_.end() ? nullptr : &*it;
}

// Only the id is passed on. The service looks it up again in the current listener's controller,
// which need not be this one.
void StoreController::InitiatePurchase(const Product& product) { Service::Get().Purchase(product.id); }
void StoreController::InitiatePurchase(std::string_view productId) { Service::Get().Purchase(productId); }

void AppleExtensions::RegisterPurchaseDeferredListener(std::function<void(const Product&)> listener) {
    // There is one slot for the whole process, so a new registration replaces the previous one.
    Service::Get().deferredListener_ = std::move(listener);
}

void AppleExtensions::RestoreTransactions(std::function<void(bool)> callback) {
    Service::Get().Restore(std::move(callback));
}

void Initialize(StoreListener* listener, const ConfigurationBuilder& builder) {
    platform_detail::Record("PurchasingInitialize",
                            {EnumToString(builder.module().useFakeStoreUIMode), std::to_string(builder.products().size()),
                             builder.useMockBillingSystem ? "mock billing" : "store billing"});
    for (const ProductDefinition& d : builder.products()) {
        std::string stores;
        // Joins the store ids into one text for the log: a=x and b=y become "a=x,b=y".
        for (const auto& [store, id] : d.storeIds) stores += (stores.empty() ? "" : ",") + store + "=" + id;
        platform_detail::Record("PurchasingProduct", {d.id, EnumToString(d.type), stores});
    }
    Service::Get().Start(listener, builder);
}

void Forget(StoreListener* listener) { Service::Get().Forget(listener); }

// Controllers keep the lists they were given, so new prices show up at a listener's next start.
void SetPriceTable(PriceTable table) { Service::Get().table = std::move(table); }

PriceTable ReadPriceTable(const std::filesystem::path& path) {
    std::optional<std::string> text;
    if (std::ifstream in(path, std::ios::binary); in) text = std::string(std::istreambuf_iterator<char>(in), {});
    std::optional<json> root = ReadJsonFile(path, text, "price table");
    if (!root) return {};
    bool ok = true;
    PriceTable prices = PricesOf(*root, ok);
    if (!ok) Debug::LogError(path.string() + ": entries without a \"price\" text are left out");
    return prices;
}

void LoadSettings() {
    // Begins from the defaults, not from the current settings: a missing file, a missing key or an
    // unknown name never leaves an earlier value in force.
    ServiceSettings settings;
    if (DataFolder::Exists(kSettingsFile)) {
        const std::filesystem::path path = DataFolder::Path(kSettingsFile).value_or(std::string(kSettingsFile));
        if (std::optional<json> root = ReadJsonFile(path, DataFolder::ReadText(kSettingsFile), "purchase service settings")) {
            const json& r = *root;
            if (auto m = EnumTryParse<StartMode>(r.value("start", "up"))) settings.start = *m;
            if (auto why = EnumTryParse<InitializationFailureReason>(r.value("reason", "PurchasingUnavailable"))) {
                settings.downReason = *why;
            }
            if (r.value("downTimes", json()).is_number_integer()) settings.downTimes = r["downTimes"].get<int>();
            if (auto a = EnumTryParse<Answer>(r.value("answer", "complete"))) settings.answer = *a;
            if (auto why = EnumTryParse<PurchaseFailureReason>(r.value("failReason", "Declined"))) {
                settings.failReason = *why;
            }
            if (r.value("delayPumps", json()).is_number_integer()) settings.delayPumps = r["delayPumps"].get<int>();
            if (r.value("unavailable", json()).is_array()) {
                for (const json& id : r["unavailable"]) {
                    if (id.is_string()) settings.unavailable.push_back(id.get<std::string>());
                }
            }
            if (r.value("prices", json()).is_object()) {
                bool ok = true;
                settings.priceOverrides = PricesOf(r["prices"], ok);
            }
        }
    }
    SetSettings(std::move(settings));
}

// Purchases already queued, waiting or scheduled keep their answers and delays.
void SetSettings(ServiceSettings settings) { Service::Get().settings = std::move(settings); }
const ServiceSettings& Settings() { return Service::Get().settings; }

void QueueAnswer(Answer answer, PurchaseFailureReason failReason) {
    Service::Get().queued.emplace_back(answer, failReason);
}

std::optional<WaitingPurchase> OldestWaiting() {
    const auto& waiting = Service::Get().waiting;
    if (waiting.empty()) return std::nullopt;
    return waiting.front();
}

// Takes the oldest parked purchase and answers it one pump later, regardless of delayPumps.
// Returns false when none is parked or the answer is Wait, which would leave it where it was.
bool AnswerOldest(Answer answer, PurchaseFailureReason failReason) {
    Service& service = Service::Get();
    if (service.waiting.empty() || answer == Answer::Wait) return false;
    WaitingPurchase oldest = std::move(service.waiting.front());
    service.waiting.pop_front();
    // Already off the waiting queue, the purchase is now covered by the answering set, so a start
    // before the next pump does not deliver it.
    service.AnswerLater(1, oldest.product, answer, failReason);
    return true;
}

std::vector<Transaction> StoredTransactions() { return Service::ReadTransactions(); }

void SetHooks(Hooks hooks) { Service::Get().hooks = std::move(hooks); }

}  // namespace engine::Purchasing
