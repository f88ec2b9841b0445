/*
 * Implements `movara average` over the store of user-defined averages. RunAverage first checks
 * that the verb, positional arguments and options fit together, then opens the database. It runs
 * repair before anything else and refuses every other verb while the store reports damage. The
 * remaining verbs go to List and Show or are handled inline. Live averages are named through
 * LiveName and deleted ones through DeletedIndex; members are resolved by the userave helpers and
 * written with userave::Store. An EMovaraError caught at the end becomes exit 1, and a bad
 * combination of arguments gets exit 2.
 */
#include "cli/average_command.h"

#include "cli/areacommands.h"
#include "cli/clidata.h"

#include "areas/averagerules.h"
#include "areas/cities.h"
#include "areas/areadatabase.h"
#include "areas/userave.h"
#include "base/errors.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Printed on every rejected combination of arguments, with exit 2.
constexpr const char *Usage =
    "usage: movara average list [--deleted] [--json] [--data DIR]\n"
    "       movara average show NAME [--json] [--data DIR]\n"
    "       movara average create NAME --area A [--area B ...] [--data DIR]\n"
    "       movara average add NAME --area A [--area B ...] [--data DIR]\n"
    "       movara average remove NAME --area A [--area B ...] [--data DIR]\n"
    "       movara average delete NAME [--data DIR]\n"
    "       movara average restore DELETED --as NAME [--data DIR]\n"
    "       movara average repair --keep-whole|--restore-backup [--data DIR]\n";

// Any kind other than the four area kinds prints as "unknown" instead of failing.
QString KindName(int kind)
{
    switch (kind) {
    case AreaCountries: return QStringLiteral("country");
    case AreaStates: return QStringLiteral("state");
    case AreaCounties: return QStringLiteral("county");
    case AreaCities: return QStringLiteral("city");
    default: return QStringLiteral("unknown");
    }
}

// The stored name of a live average, matched exactly, else without regard to case.
QString LiveName(TRaData &db, const QString &name)
{
    const auto &data = db.UserAve().Data();
    for (const auto &d : data)
        if (d.city == name)
            return d.city;
    for (const auto &d : data)
        if (d.city.compare(name, Qt::CaseInsensitive) == 0)
            return d.city;
    throw EUserAveError(QStringLiteral("No user-defined average named \"") + name + QStringLiteral("\"."));
}

// A deleted average by its listed name, "#n" or "n"; -1 when none.
int DeletedIndex(TRaData &db, const QString &name)
{
    const auto &deleted = db.UserAve().Deleted();
    QString number = name.trimmed();
    if (number.startsWith(QLatin1Char('#')))
        number.remove(0, 1);
    bool isNumber = false;
    const int n = number.toInt(&isNumber);
    for (int i = 0; i < int(deleted.size()); ++i) {
        const QString &listed = deleted[i].name;
        if (listed.compare(name, Qt::CaseInsensitive) == 0
            || (isNumber && listed == QStringLiteral("(DELETED AVERAGE #%1)").arg(n, 3, 10, QLatin1Char('0'))))
            return i;
    }
    return -1;
}

// Each stored area string holds the member kind in its first character and the member's text after
// it; empty strings are skipped.
QList<userave::TMember> DeletedMembers(TRaData &db, int idx)
{
    QList<userave::TMember> out;
    for (const QString &s : db.UserAve().Deleted()[idx].areas)
        if (!s.isEmpty())
            out.append({s.at(0).unicode(), s.mid(1)});
    return out;
}

// "found" is true when MemberDisplay returns text, that is, when the member still resolves in the
// database.
QJsonArray MembersJson(TRaData &db, const QList<userave::TMember> &members)
{
    QJsonArray areas;
    for (const userave::TMember &m : members)
        areas.append(QJsonObject{{QStringLiteral("kind"), KindName(m.kind)}, {QStringLiteral("name"), m.text},
                                 {QStringLiteral("found"), !userave::MemberDisplay(db, m).isEmpty()}});
    return areas;
}

// The --area options resolved to members; an area already listed counts once.
QList<userave::TMember> Resolve(TRaData &db, const QStringList &areas)
{
    QList<userave::TMember> out;
    for (const QString &a : areas) {
        const userave::TMember m = userave::ResolveMember(db, a);
        if (!out.contains(m))
            out.append(m);
    }
    return out;
}

// Live averages are sorted by name without regard to case. Deleted ones, with --deleted, follow in
// stored order, and their count is the size of their stored area list. Plain-text output shows
// name and count only; the deleted flag appears only in JSON.
int List(TRaData &db, bool deleted, bool json, QTextStream &out)
{
    struct TRow
    {
        QString name;
        int count;
        bool deleted;
    };
    QList<TRow> rows;
    for (const auto &d : db.UserAve().Data())
        rows.append({d.city, int(userave::StoredMembers(db, d.city).size()), false});
    std::sort(rows.begin(), rows.end(),
              [](const TRow &a, const TRow &b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
    if (deleted)
        for (const TDeletedUserDef &d : db.UserAve().Deleted())
            rows.append({d.name, int(d.areas.size()), true});
    if (json) {
        QJsonArray array;
        for (const TRow &r : rows)
            array.append(QJsonObject{{QStringLiteral("name"), r.name}, {QStringLiteral("areas"), r.count},
                                     {QStringLiteral("deleted"), r.deleted}});
        out << QJsonDocument(array).toJson(QJsonDocument::Indented);
        return 0;
    }
    for (const TRow &r : rows)
        out << r.name << '\t' << r.count << '\n';
    return 0;
}

// Deleted names are tried first, so a name that matches both a deleted listing and a live average
// shows the deleted one. Only a live average is looked up as "<name>, User-Defined", and its full
// record is added to the JSON only when that lookup succeeds.
int Show(TRaData &db, const QString &name, bool json, QTextStream &out)
{
    QList<userave::TMember> members;
    QString shown;
    TCityPtr node = nullptr;
    const int del = DeletedIndex(db, name);
    if (del >= 0) {
        shown = db.UserAve().Deleted()[del].name;
        members = DeletedMembers(db, del);
    } else {
        shown = LiveName(db, name);
        members = userave::StoredMembers(db, shown);
        if (!db.Cities().FindArea(shown + QStringLiteral(", User-Defined"), node, false, true))
            node = nullptr;
    }
    if (json) {
        QJsonObject o{{QStringLiteral("name"), shown}, {QStringLiteral("deleted"), del >= 0},
                      {QStringLiteral("areas"), MembersJson(db, members)}};
        if (node)
            o.insert(QStringLiteral("record"), AreaRecordJson(db, *node));
        out << QJsonDocument(o).toJson(QJsonDocument::Indented);
        return 0;
    }
    out << shown << '\n';
    // Members that no longer resolve are still listed, marked as no longer in the database.
    for (const userave::TMember &m : members)
        out << KindName(m.kind) << '\t' << m.text
            << (userave::MemberDisplay(db, m).isEmpty() ? "\t(no longer in the database)" : "") << '\n';
    return 0;
}

} // namespace

int RunAverage(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("average"), QString());
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("list, show, create, add, remove, delete or restore."));
    parser.addOption({QStringLiteral("deleted"), QStringLiteral("List the deleted averages too.")});
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print JSON.")});
    parser.addOption({QStringLiteral("area"), QStringLiteral("A state, county or city, by name."), QStringLiteral("AREA")});
    parser.addOption({QStringLiteral("as"), QStringLiteral("The name of a restored average."), QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("keep-whole"), QStringLiteral("repair: keep the whole records of a damaged store.")});
    parser.addOption({QStringLiteral("restore-backup"), QStringLiteral("repair: restore a damaged store from its backup copy.")});
    parser.addOption(DataOption());
    // When parsing fails the positional list is empty, so the verb is empty and the verb check
    // below prints the usage text.
    const QStringList pos = parser.parse(args) ? parser.positionalArguments() : QStringList();
    const QString verb = pos.value(1);
    const QStringList areas = parser.values(QStringLiteral("area"));
    const bool repair = verb == QLatin1String("repair");
    const bool needsName = verb != QLatin1String("list") && !repair;
    const bool needsAreas = verb == QLatin1String("create") || verb == QLatin1String("add") || verb == QLatin1String("remove");
    static const QStringList verbs = {"list", "show", "create", "add", "remove", "delete", "restore", "repair"};
    const bool keepWhole = parser.isSet(QStringLiteral("keep-whole"));
    const bool restoreBackup = parser.isSet(QStringLiteral("restore-backup"));
    // The checks, in order: list and repair take no name, every other verb takes one. --area is
    // required exactly for create, add and remove. --as is required exactly for restore. repair
    // needs exactly one of --keep-whole and --restore-backup, and every other verb needs neither.
    // So `repair --keep-whole --restore-backup` fails because the two flags are equal.
    if (!verbs.contains(verb) || pos.size() != (needsName ? 3 : 2) || needsAreas == areas.isEmpty()
        || (verb == QLatin1String("restore")) != parser.isSet(QStringLiteral("as"))
        || (repair ? keepWhole == restoreBackup : keepWhole || restoreBackup)) {
        err << Usage;
        return 2;
    }
    const QString name = pos.value(2);
    try {
        auto db = OpenDatabase(parser);
        TUserAve &store = db->UserAve();
        if (repair) {
            // Repairing a store that reports no damage changes nothing and still exits 0.
            if (store.Damage().isEmpty()) {
                out << "The file " << store.FilePath() << " is sound; nothing to repair.\n";
                return 0;
            }
            store.Repair(keepWhole ? TUserAveRepair::KeepWholeRecords : TUserAveRepair::RestoreBackup);
            if (keepWhole)
                out << "Kept the " << store.WholeRecords() << " whole records of " << store.FilePath() << ".\n";
            else
                out << "Restored " << store.FilePath() << " from " << store.BackupPath() << ".\n";
            return 0;
        }
        // A damaged store is not read from or written to until it is repaired:
        // what it lists would leave an average out without a word.
        if (!store.Damage().isEmpty()) {
            err << "movara average: the user-defined averages are damaged; repair them first with\n"
                << "  movara average repair --keep-whole      (keeps the " << store.WholeRecords()
                << " whole records, drops the incomplete one)\n";
            // The backup option is offered only when the backup copy is itself sound.
            if (store.BackupIsSound())
                err << "  movara average repair --restore-backup  (restores " << store.BackupPath() << ")\n";
            return 1;
        }
        if (verb == QLatin1String("list"))
            return List(*db, parser.isSet(QStringLiteral("deleted")), parser.isSet(QStringLiteral("json")), out);
        if (verb == QLatin1String("show"))
            return Show(*db, name, parser.isSet(QStringLiteral("json")), out);
        if (verb == QLatin1String("create")) {
            // A name NameProblem objects to is refused before any area is resolved, so a bad name
            // never leaves a partial write.
            const QString problem = userave::NameProblem(*db, name);
            if (!problem.isEmpty())
                throw EUserAveError(problem);
            const auto members = Resolve(*db, areas);
            // Creation passes -1 where restore passes the deleted entry's index, and both use
            // NewOnly.
            userave::Store(*db, name, members, -1, TUserAveWrite::NewOnly);
            out << "Created \"" << name << "\" with " << members.size() << " areas.\n";
            return 0;
        }
        if (verb == QLatin1String("add")) {
            const QString live = LiveName(*db, name);
            auto members = userave::StoredMembers(*db, live);
            // Resolved areas already in the average are skipped. The MaxAreas limit is checked on
            // the merged list, before anything is stored.
            for (const userave::TMember &m : Resolve(*db, areas))
                if (!members.contains(m))
                    members.append(m);
            if (members.size() > userave::MaxAreas)
                throw EUserAveError(userave::MaxAreasMessage());
            userave::Store(*db, live, members);
            out << "\"" << live << "\" now has " << members.size() << " areas.\n";
            return 0;
        }
        if (verb == QLatin1String("remove")) {
            const QString live = LiveName(*db, name);
            auto members = userave::StoredMembers(*db, live);
            for (const QString &a : areas) {
                // An area gone from the database is matched by its stored text.
                qsizetype at = -1;
                try {
                    at = members.indexOf(userave::ResolveMember(*db, a));
                } catch (const EUserAveError &) {
                }
                if (at < 0)
                    at = std::find_if(members.cbegin(), members.cend(), [&a](const userave::TMember &m) {
                             return m.text.compare(a.trimmed(), Qt::CaseInsensitive) == 0;
                         }) - members.cbegin();
                if (at < 0 || at >= members.size())
                    throw EUserAveError(QStringLiteral("\"") + a + QStringLiteral("\" is not an area of \"") + live
                                        + QStringLiteral("\"."));
                // Each --area argument removes one member; an argument that matches nothing stops
                // the command before anything is stored.
                members.removeAt(at);
            }
            userave::Store(*db, live, members);
            out << "\"" << live << "\" now has " << members.size() << " areas.\n";
            return 0;
        }
        if (verb == QLatin1String("delete")) {
            const QString live = LiveName(*db, name);
            db->UserAve().Delete(live);
            out << "Deleted \"" << live << "\".\n";
            return 0;
        }
        // restore: under a new name, without the areas no longer in the database.
        const int del = DeletedIndex(*db, name);
        if (del < 0)
            throw EUserAveError(QStringLiteral("No deleted user-defined average named \"") + name + QStringLiteral("\"."));
        const QString newName = parser.value(QStringLiteral("as"));
        const QString problem = userave::NameProblem(*db, newName);
        if (!problem.isEmpty())
            throw EUserAveError(problem);
        QList<userave::TMember> members;
        for (const userave::TMember &m : DeletedMembers(*db, del))
            if (!userave::MemberDisplay(*db, m).isEmpty())
                members.append(m);
        userave::Store(*db, newName, members, del, TUserAveWrite::NewOnly);
        out << "Restored as \"" << newName << "\" with " << members.size() << " areas.\n";
        return 0;
    } catch (const EMovaraError &e) {
        err << "movara: " << e.message() << '\n';
        return 1;
    }
}
