/* The feasibility-screening library: judges a Tier 2 site scenario from the
 * analysis database, which it reaches through a registered data source.
 * The checks and their statuses are described in README.md beside this file. */

#define _GNU_SOURCE
#include <ctype.h>
#include <dlfcn.h>
#include <errno.h>
#include <locale.h>
#include <math.h>
#include <sqlite3.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#define MORVANE_EXPORT __attribute__((visibility("default")))

enum {
    STATUS_FEASIBLE = 0,
    STATUS_BASE_IN_WATER_TABLE = 1,
    STATUS_MOUND_ABOVE_GROUND_ASSUMED = 2,
    STATUS_USER_INFILTRATION_TOO_HIGH = 3,
    STATUS_MOUND_ABOVE_GROUND_SPECIFIED = 4,
    STATUS_BAD_ARGUMENTS = -1,
    STATUS_NO_LOG_PATH = -2,
    STATUS_CONNECT = -14,
    STATUS_EXEC = -16,
    STATUS_FETCH = -18,
    STATUS_DIVISION_BY_ZERO = -30,
    STATUS_LOG_OPEN = -91,
    STATUS_LOG_WRITE = -92
};

#define DATA_SOURCE_FILE "datasources.ini"
#define LINER_THICKNESS 0.9144       /* m, the clay liner */
#define MOUND_OUTER_RADII 10.0       /* the mound is taken to vanish at ten radii of the unit */
#define UNKNOWN_ENVIRONMENT 13       /* Aquifer_Selection of "Unknown" */

/* Any address inside this library tells dladdr where the library was loaded from. */
static const int kLibraryAnchor = 0;

typedef struct {
    FILE* log;
    int logFailed;
    sqlite3* db;
} Screen;

/* A value of the site tables: the user's value when given, else the shipped default. */
typedef struct {
    int found;      /* the row exists and holds a value */
    int byUser;     /* the value is the user's (ent_value) */
    double value;
} SiteValue;

static void LogLine(Screen* screen, const char* format, ...)
{
    if (!screen->log || screen->logFailed)
        return;
    va_list args;
    va_start(args, format);
    int failed = vfprintf(screen->log, format, args) < 0;
    va_end(args);
    if (failed || fputs("\r\n", screen->log) < 0)
        screen->logFailed = 1;
}

/* A copy of a string argument, at most `length` bytes and never past its terminator. */
static char* CopyArgument(const char* text, int16_t length)
{
    if (!text || length <= 0)
        return NULL;
    size_t n = strnlen(text, (size_t)length);
    char* copy = malloc(n + 1);
    if (!copy)
        return NULL;
    memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

static char* Trim(char* text)
{
    while (*text && isspace((unsigned char)*text))
        ++text;
    size_t n = strlen(text);
    while (n > 0 && isspace((unsigned char)text[n - 1]))
        text[--n] = '\0';
    return text;
}

static int FolderExists(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

/* The folder of a file path ("." when it has none); the caller frees it. */
static char* FolderOf(const char* path)
{
    const char* slash = strrchr(path, '/');
    const char* backslash = strrchr(path, '\\');
    if (backslash && (!slash || backslash > slash))
        slash = backslash;
    if (!slash)
        return strdup(".");
    if (slash == path)
        return strdup("/");
    return strndup(path, (size_t)(slash - path));
}

/* Resolves a data-source name through the data-source file beside this library:
 * an ini file whose section [name] holds Database=<path>, relative to the file's folder. */
static char* ResolveDataSource(Screen* screen, const char* name)
{
    Dl_info info;
    if (!dladdr(&kLibraryAnchor, &info) || !info.dli_fname) {
        LogLine(screen, "The folder of the library could not be determined.");
        return NULL;
    }
    char* folder = FolderOf(info.dli_fname);
    if (!folder)
        return NULL;
    size_t fileLength = strlen(folder) + strlen(DATA_SOURCE_FILE) + 2;
    char* file = malloc(fileLength);
    if (!file) {
        free(folder);
        return NULL;
    }
    snprintf(file, fileLength, "%s/%s", folder, DATA_SOURCE_FILE);

    FILE* in = fopen(file, "r");
    if (!in) {
        LogLine(screen, "The data-source file %s cannot be read.", file);
        free(file);
        free(folder);
        return NULL;
    }
    char line[4096];
    int inSection = 0;
    char* database = NULL;
    while (!database && fgets(line, sizeof line, in)) {
        char* text = Trim(line);
        if (*text == ';' || *text == '#' || *text == '\0')
            continue;
        if (*text == '[') {
            char* end = strchr(text, ']');
            if (end) {
                *end = '\0';
                inSection = strcasecmp(Trim(text + 1), name) == 0;
            }
            continue;
        }
        char* equals = strchr(text, '=');
        if (!inSection || !equals)
            continue;
        *equals = '\0';
        if (strcasecmp(Trim(text), "Database") != 0)
            continue;
        const char* path = Trim(equals + 1);
        if (*path == '\0')
            continue;
        if (path[0] == '/') {
            database = strdup(path);
        } else {
            size_t length = strlen(folder) + strlen(path) + 2;
            database = malloc(length);
            if (database)
                snprintf(database, length, "%s/%s", folder, path);
        }
    }
    fclose(in);
    if (!database)
        LogLine(screen, "The data source %s is not registered in %s.", name, file);
    free(file);
    free(folder);
    return database;
}

/* Reads a number text: 1 with the value, 0 when the text holds no number (blank, or
 * words such as "Monte Carlo"), -1 when it holds no finite number ("nan", "inf", a value
 * out of range): such a value must stop the screen, not pass it. */
static int NumberFromText(const char* text, double* value)
{
    if (!text)
        return 0;
    char* end = NULL;
    errno = 0;
    double parsed = strtod(text, &end);
    if (end == text)
        return 0;
    while (*end && isspace((unsigned char)*end))
        ++end;
    if (*end)
        return 0;
    if (errno == ERANGE && fabs(parsed) > 1.0)
        return -1;
    if (!isfinite(parsed))
        return -1;
    *value = parsed;
    return 1;
}

/* Reads a number column that may hold a number or a number text; the same answers. */
static int ColumnNumber(sqlite3_stmt* statement, int column, double* value)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        double number = sqlite3_column_double(statement, column);
        if (!isfinite(number))
            return -1;
        *value = number;
        return 1;
    }
    case SQLITE_TEXT:
        return NumberFromText((const char*)sqlite3_column_text(statement, column), value);
    default:
        return 0;
    }
}

/* Runs a statement with one integer and an optional text parameter and reads the first row's
 * user value (column 0) and default (column 1). Returns a status: 0, or a fatal error. */
static int ReadSiteValue(Screen* screen, const char* sql, int id, const char* wmuCode, SiteValue* out)
{
    sqlite3_stmt* statement = NULL;
    memset(out, 0, sizeof *out);
    if (sqlite3_prepare_v2(screen->db, sql, -1, &statement, NULL) != SQLITE_OK) {
        LogLine(screen, "Query failed: %s (%s)", sql, sqlite3_errmsg(screen->db));
        return STATUS_EXEC;
    }
    sqlite3_bind_int(statement, 1, id);
    if (wmuCode)
        sqlite3_bind_text(statement, 2, wmuCode, -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(statement);
    int invalid = 0;
    if (rc == SQLITE_ROW) {
        int entered = ColumnNumber(statement, 0, &out->value);
        int shipped = entered > 0 ? 0 : ColumnNumber(statement, 1, &out->value);
        if (entered > 0) {
            out->found = 1;
            out->byUser = 1;
        } else if (entered < 0 || shipped < 0) {
            invalid = 1;
        } else if (shipped > 0) {
            out->found = 1;
        }
    }
    sqlite3_finalize(statement);
    if (invalid) {
        LogLine(screen, "Not a finite number: %s (ID %d).", sql, id);
        return STATUS_FETCH;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        LogLine(screen, "Reading failed: %s (%s)", sql, sqlite3_errmsg(screen->db));
        return STATUS_FETCH;
    }
    return 0;
}

static int ReadLocationValue(Screen* screen, int id, const char* wmuCode, SiteValue* out)
{
    return ReadSiteValue(screen,
                         "SELECT ent_value, Value FROM LocationParameters "
                         "WHERE ID = ?1 AND instr(upper(WMU_Type), ?2) > 0",
                         id, wmuCode, out);
}

static int ReadSubsurfaceValue(Screen* screen, int id, SiteValue* out)
{
    return ReadSiteValue(screen, "SELECT ent_value, Value FROM [Subsurface Parameters] WHERE ID = ?1", id, NULL,
                         out);
}

/* The first row's text of a one-column query; *text NULL when there is no row or it is Null. */
static int ReadText(Screen* screen, const char* sql, char** text)
{
    sqlite3_stmt* statement = NULL;
    *text = NULL;
    if (sqlite3_prepare_v2(screen->db, sql, -1, &statement, NULL) != SQLITE_OK) {
        LogLine(screen, "Query failed: %s (%s)", sql, sqlite3_errmsg(screen->db));
        return STATUS_EXEC;
    }
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
        *text = strdup((const char*)sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        LogLine(screen, "Reading failed: %s (%s)", sql, sqlite3_errmsg(screen->db));
        return STATUS_FETCH;
    }
    return 0;
}

/* A rate text of the analysis tables: 1 with the rate, 0 when it holds none ("Monte
 * Carlo", "N/A", empty), -1 when it is no finite number or is negative. */
static int RateFromText(const char* text, double* rate)
{
    double value = 0.0;
    int read = NumberFromText(text, &value);
    if (read > 0 && value < 0.0)
        return -1;
    if (read > 0)
        *rate = value;
    return read;
}

/* Steady rise of the water table under the unit's centre: a circular source of the unit's
 * area in an unconfined aquifer, the water table undisturbed at ten radii (Dupuit). */
static double MoundHeight(double infiltration, double area, double thickness, double conductivity)
{
    double radius2 = area / M_PI;
    double rise2 = infiltration * radius2 * (1.0 + 2.0 * log(MOUND_OUTER_RADII)) / (2.0 * conductivity);
    return sqrt(thickness * thickness + rise2) - thickness;
}

/* The infiltration that raises the mound by `room` metres. */
static double InfiltrationLimit(double room, double area, double thickness, double conductivity)
{
    double radius2 = area / M_PI;
    double top = thickness + room;
    return 2.0 * conductivity * (top * top - thickness * thickness) / (radius2 * (1.0 + 2.0 * log(MOUND_OUTER_RADII)));
}

/* Whether a rate recorded in SiteSpecific is the scenario's infiltration. It stays recorded after
 * the user has gone back to the tables' rates, so the program names the mode in the environment;
 * without the variable a recorded rate counts as the user's. */
static int SiteSpecificInForce(void)
{
    const char* mode = getenv("ZELK_INFILTRATION_MODE");
    return !mode || strcmp(mode, "0") != 0;
}

static const char* Origin(const SiteValue* value)
{
    return value->byUser ? "specified" : "default";
}

static int Evaluate(Screen* screen, const char* wmu)
{
    const int impoundment = strcmp(wmu, "SI") == 0;
    const int landApplication = strcmp(wmu, "LAU") == 0;
    int status;

    /* Depths of the unit, m below ground surface. */
    /* A depth neither entered nor shipped counts as 0 m: the unit at the surface, no sludge, no ponding. */
    SiteValue base = {1, 0, 0.0}, sludge = {1, 0, 0.0}, ponding = {1, 0, 0.0}, area;
    if (!landApplication && (status = ReadLocationValue(screen, 13, wmu, &base)) != 0)
        return status;
    if (impoundment && ((status = ReadLocationValue(screen, 11, wmu, &sludge)) != 0 ||
                        (status = ReadLocationValue(screen, 10, wmu, &ponding)) != 0))
        return status;
    if ((status = ReadLocationValue(screen, 8, wmu, &area)) != 0)
        return status;

    /* The aquifer. */
    SiteValue water, conductivity, thickness;
    if ((status = ReadSubsurfaceValue(screen, 15, &water)) != 0 ||
        (status = ReadSubsurfaceValue(screen, 16, &conductivity)) != 0 ||
        (status = ReadSubsurfaceValue(screen, 17, &thickness)) != 0)
        return status;
    if (!water.found || !conductivity.found || !thickness.found) {
        LogLine(screen, "The depth to the water table, the aquifer hydraulic conductivity or the aquifer thickness "
                        "has neither a value nor a default.");
        return STATUS_FETCH;
    }

    LogLine(screen, "WMU type = %s", wmu);
    if (!landApplication)
        LogLine(screen, "Depth of the WMU base = %.7g m.", base.value);
    if (impoundment) {
        LogLine(screen, "Sludge thickness = %.7g m.", sludge.value);
        LogLine(screen, "Ponding depth = %.7g m.", ponding.value);
    }
    LogLine(screen, "Depth to the water table = %.7g m (%s).", water.value, Origin(&water));
    LogLine(screen, "Aquifer hydraulic conductivity = %.7g m/yr (%s).", conductivity.value, Origin(&conductivity));
    LogLine(screen, "Aquifer thickness = %.7g m (%s).", thickness.value, Origin(&thickness));

    /* Check 1: the bottom of what the unit holds must lie above the water table. */
    double top = base.value;
    if (impoundment)
        top = base.value - (sludge.value + ponding.value);
    if (!landApplication) {
        if (impoundment)
            LogLine(screen, "Depth of the ponded water surface = %.7g m.", top);
        if (top >= water.value) {
            LogLine(screen, "The %s lies at or below the water table.",
                    impoundment ? "ponded water surface" : "WMU base");
            return STATUS_BASE_IN_WATER_TABLE;
        }
    }

    if (conductivity.value <= 0.0) {
        LogLine(screen, "The aquifer hydraulic conductivity is zero.");
        return STATUS_DIVISION_BY_ZERO;
    }
    if (!area.found || area.value <= 0.0) {
        LogLine(screen, "No area of the WMU is recorded: the mounding checks are skipped.");
        return STATUS_FEASIBLE;
    }
    LogLine(screen, "Area of the WMU = %.7g m^2.", area.value);

    /* The infiltration of the scenario: the user's own rate when one is recorded,
     * else the no-liner rate of the tables (the highest of the liner types). */
    char* userText = NULL;
    char* tableText = NULL;
    if ((status = ReadText(screen, "SELECT Value FROM SiteSpecific LIMIT 1", &userText)) != 0)
        return status;
    if ((status = ReadText(screen, "SELECT NoLiner FROM CalInfRate LIMIT 1", &tableText)) != 0) {
        free(userText);
        return status;
    }
    double userRate = 0.0, tableRate = 0.0;
    int haveUser = SiteSpecificInForce() ? RateFromText(userText, &userRate) : 0;
    int haveTable = haveUser > 0 ? 0 : RateFromText(tableText, &tableRate);
    free(userText);
    free(tableText);
    /* A rate that is not a finite, non-negative number would make the mound height NaN,
     * and every comparison with NaN would pass the site. */
    if (haveUser < 0 || haveTable < 0) {
        LogLine(screen, "The %s infiltration rate is not a finite, non-negative number.",
                haveUser < 0 ? "site-specific" : "no-liner");
        return STATUS_FETCH;
    }

    if (haveUser) {
        /* Check 3: the mound under the user's rate must stay below what the unit holds. */
        double room = water.value - (landApplication ? 0.0 : top);
        double mound = MoundHeight(userRate, area.value, thickness.value, conductivity.value);
        double limit = InfiltrationLimit(room, area.value, thickness.value, conductivity.value);
        LogLine(screen, "Site-specific infiltration = %.7g m/yr; maximum infiltration = %.7g m/yr.", userRate, limit);
        LogLine(screen, "Mound height = %.7g m; room below the unit = %.7g m.", mound, room);
        if (mound >= room)
            return STATUS_USER_INFILTRATION_TOO_HIGH;
        return STATUS_FEASIBLE;
    }
    if (!haveTable) {
        LogLine(screen, "The infiltration rate is left to the model: the mounding check is skipped.");
        return STATUS_FEASIBLE;
    }

    /* Checks 2 and 4: the mound under the table rate must stay below the ground surface. */
    double mound = MoundHeight(tableRate, area.value, thickness.value, conductivity.value);
    LogLine(screen, "No-liner infiltration = %.7g m/yr.", tableRate);
    LogLine(screen, "Mound height = %.7g m; depth to the water table = %.7g m.", mound, water.value);
    if (mound >= water.value) {
        if (water.byUser && conductivity.byUser && thickness.byUser)
            return STATUS_MOUND_ABOVE_GROUND_SPECIFIED;
        return STATUS_MOUND_ABOVE_GROUND_ASSUMED;
    }
    return STATUS_FEASIBLE;
}

MORVANE_EXPORT void Morvane(int16_t* logFlag, const char* dataSource, int16_t dataSourceLength, const char* logPath,
                            int16_t logPathLength, char* wmuCode, int16_t wmuCodeLength, int16_t* status)
{
    if (!status)
        return;
    *status = STATUS_FEASIBLE;

    /* Numbers are read and written with a period whatever the caller's locale. */
    locale_t cLocale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    locale_t callerLocale = cLocale ? uselocale(cLocale) : (locale_t)0;

    Screen screen = {NULL, 0, NULL};
    char* name = CopyArgument(dataSource, dataSourceLength);
    char* wmu = CopyArgument(wmuCode, wmuCodeLength);
    char* log = CopyArgument(logPath, logPathLength);
    char* database = NULL;
    int result = STATUS_FEASIBLE;

    if (!logFlag || !name || !wmu ||
        (strcmp(wmu, "LF") != 0 && strcmp(wmu, "SI") != 0 && strcmp(wmu, "WP") != 0 && strcmp(wmu, "LAU") != 0)) {
        result = STATUS_BAD_ARGUMENTS;
        goto done;
    }

    if (*logFlag != 0) {
        char* folder = log ? FolderOf(log) : NULL;
        int exists = folder && FolderExists(folder);
        free(folder);
        if (!exists) {
            result = STATUS_NO_LOG_PATH;
            goto done;
        }
        screen.log = fopen(log, "ab");
        if (!screen.log) {
            result = STATUS_LOG_OPEN;
            goto done;
        }
    }

    database = ResolveDataSource(&screen, name);
    if (!database || sqlite3_open_v2(database, &screen.db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
        if (database)
            LogLine(&screen, "The database %s cannot be opened.", database);
        result = STATUS_CONNECT;
        goto done;
    }
    LogLine(&screen, "Data source %s = %s", name, database);
    result = Evaluate(&screen, wmu);

done:
    LogLine(&screen, "Feasibility status = %d", result);
    if (screen.db)
        sqlite3_close(screen.db);
    if (screen.log) {
        if (fclose(screen.log) != 0)
            screen.logFailed = 1;
        if (screen.logFailed && result >= 0)
            result = STATUS_LOG_WRITE;
    }
    free(database);
    free(name);
    free(wmu);
    free(log);
    if (cLocale) {
        uselocale(callerLocale);
        freelocale(cLocale);
    }
    *status = (int16_t)result;
}
