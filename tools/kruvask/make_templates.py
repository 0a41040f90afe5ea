#!/usr/bin/env python3
"""Writes the rows of the four template tables that the model input writers
build KRUVASK_V2's input files from:

  data/tables/Model File Lines.csv        constituent input file lines
  data/tables/Site File Lines.csv         site input file lines
  data/tables/Aquiferal Model Inputs.csv  aquifer records per subsurface environment
  data/tables/Metals.csv                  metal identifiers

Every line carries a record tag in columns 1-5 (three blanks and two letters);
values sit in fixed columns that tools/kruvask/README.md lists record by record.
Run from anywhere:  python3 tools/kruvask/make_templates.py
The output is deterministic (the aquifer samples use a fixed seed).
"""
import csv
import math
import os
import random

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "data", "tables")

ALL_WMU = "LF,SI,WP,LAU"
ALL_LINERS = "NL,CL,GM"
ALL_CHEM = "M,O"


def put(line, text, first, last):
    """Right-aligns text in columns first..last (from 1), padding the line."""
    width = last - first + 1
    text = str(text)
    if len(text) > width:
        raise ValueError(f"{text!r} does not fit columns {first}-{last}")
    line = line.ljust(last)
    return line[: first - 1] + text.rjust(width) + line[last:]


def left(line, text, first):
    line = line.ljust(first - 1)
    return line[: first - 1] + text + line[first - 1 + len(text):]


def rec(tag, fields=(), note=None, note_col=78):
    """A record: tag in columns 1-5, fields as (first, last, text), a note."""
    line = put("", tag, 1, 5)
    for first, last, text in fields:
        line = put(line, text, first, last)
    if note:
        line = left(line, "! " + note, max(note_col, len(line) + 2))
    return line.rstrip()


def value_record(tag, value, note, code=None):
    fields = [(16, 25, value)]
    if code is not None:
        fields.insert(0, (14, 15, code))
    return rec(tag, fields, note)


# ---------------------------------------------------------------------------
# Model File Lines: (WMU_Type, Liner, Chem_Type, Sequence, Item, Variable_Ref)

def model_file_lines():
    rows = []

    def add(seq, item, wmu=ALL_WMU, liner=ALL_LINERS, chem=ALL_CHEM, ref=None):
        rows.append((wmu, liner, chem, seq, item, ref))

    add(1, rec("CM", note="KRUVASK_V2 constituent input file: tag in columns 1-5, values right-aligned", note_col=10))
    add(3, "   TI    Chemical Name: ")
    for wmu, liners in (("LF", "NL CL GM"), ("SI", "NL CL GM"), ("WP", "NL CL GM"), ("LAU", "NL")):
        for liner in liners.split():
            add(5, rec("UN", [(16, 25, wmu.ljust(10)), (26, 35, liner.ljust(10))],
                       "unit type (cols 16-25) and liner (cols 26-35)"), wmu=wmu, liner=liner)
    add(8, rec("OP", [(6, 10, "0"), (11, 15, "F")],
               "diagnostic listing level (cols 6-10); well time series T/F (cols 11-15)"))
    add(10, rec("RC", [(16, 25, "5000"), (26, 35, "90.0"), (36, 45, "10000.0"), (46, 55, "256"), (59, 60, "2")],
                "realizations, percentile, horizon (yr), time steps; last measure (59-60): 2, or 3 with user standard",
                note_col=62))
    add(11, rec("EX", [(16, 25, "1.0"), (26, 35, "7.0"), (36, 45, "30.0")],
                "averaging windows (yr): MCL, non-cancer, cancer"))
    add(17, value_record("LC", "0.0", "leachate concentration (mg/L)"))
    add(19, rec("IN", [(14, 15, "5")], "infiltration: code 5 = site file rates by soil or waste class"),
        wmu="LF,WP,LAU", liner="NL,CL")
    add(19, rec("IN", [(14, 15, "6")], "infiltration: code 6 = composite liner leakage"),
        wmu="LF,WP", liner="GM")
    add(19, rec("IN", [(14, 15, "-1")], "infiltration: code -1 = from depths and sludge; no liner"),
        wmu="SI", liner="NL")
    add(19, rec("IN", [(14, 15, "-1"), (26, 35, "0.9144"), (36, 45, "0.031536")],
                "infiltration from depths; clay liner thickness (m), conductivity (m/yr)"), wmu="SI", liner="CL")
    add(19, rec("IN", [(14, 15, "6"), (26, 35, "0.9144"), (36, 45, "0.031536")],
                "composite liner leakage, capped by the clay liner rate"), wmu="SI", liner="GM")
    gm_note = "defects per ha (least, greatest), defect area (m2), clay K (m/yr), head (m)"
    add(20, rec("GM", [(16, 25, "2.5"), (26, 35, "12.5"), (36, 45, "0.0001"), (46, 55, "0.031536"),
                       (56, 65, "0.3")], gm_note, note_col=67), wmu="LF", liner="GM")
    add(20, rec("GM", [(16, 25, "2.5"), (26, 35, "12.5"), (36, 45, "0.0001"), (46, 55, "0.031536"),
                       (56, 65, "0.03")], gm_note, note_col=67), wmu="WP", liner="GM")
    add(20, rec("GM", [(16, 25, "2.5"), (26, 35, "12.5"), (36, 45, "0.0001"), (46, 55, "0.031536"),
                       (56, 65, "0.0")], gm_note + "; head from ponding and sludge", note_col=67),
        wmu="SI", liner="GM")
    add(23, value_record("OL", "0.0", "active life (yr); 0 = none (landfill depletes, impoundment: site file)"))
    add(24, rec("LS", [(16, 25, "20.0"), (26, 35, "1.5")],
                "leach test liquid-to-solid ratio (L/kg), waste density (kg/L)"), wmu="LF")
    add(30, rec("US", [(14, 15, "4"), (26, 35, "1.0"), (36, 45, "1.0"), (46, 55, "1.0")],
                "soil: code 0 + type in 16-25, or 4 = drawn; weights silt, sandy, silty clay loam"))
    soils = [  # number, theta_r, theta_s, alpha (1/m), n, Ks (m/yr), foc, name
        (1, "0.067", "0.45", "2.0", "1.41", "39.4", "0.002", "silt loam"),
        (2, "0.065", "0.41", "7.5", "1.89", "387.3", "0.001", "sandy loam"),
        (3, "0.089", "0.43", "1.0", "1.23", "6.13", "0.003", "silty clay loam"),
    ]
    for i, (num, tr, ts, a, n, ks, foc, name) in enumerate(soils):
        add(31 + i, rec("SP", [(14, 15, str(num)), (16, 25, tr), (26, 35, ts), (36, 45, a), (46, 55, n),
                               (56, 65, ks), (66, 75, foc)],
                        name + ": theta_r, theta_s, alpha, n, Ks, foc", note_col=77))
    add(36, value_record("HT", "25.0", "reference temperature of the hydrolysis rates (deg C)"), chem="O")
    add(37, value_record("HE", "83.7", "activation energy of hydrolysis (kJ/mol)"), chem="O")
    add(38, value_record("KA", "0.0", "acid-catalysed hydrolysis rate (L/mol/yr)"), chem="O")
    add(39, value_record("KN", "0.0", "neutral hydrolysis rate (1/yr)"), chem="O")
    add(40, value_record("KB", "0.0", "base-catalysed hydrolysis rate (L/mol/yr)"), chem="O")
    add(42, value_record("OC", "0.0", "organic carbon partition coefficient Koc (L/kg)"), chem="O")
    add(43, value_record("DW", "0.0", "diffusivity in water (m2/yr)"))
    add(47, value_record("ED", "0.0", "exposure duration of the user-defined standard (yr)"))
    add(48, value_record("MW", "0.0", "molecular weight (g/mol)"))
    add(50, value_record("MI", "0", "metal identifier"), chem="M")
    add(51, value_record("PH", "7.0", "pH of the ground water"))
    add(60, rec("UZ", [(16, 25, "0.1"), (26, 35, "0.01")],
                "unsaturated zone dispersivity: fraction of depth, least value (m)"))
    add(67, value_record("KU", "", "unsaturated zone Kd: -1 = from Koc or metal", code="-1"))
    add(67, value_record("KU", "0.0", "unsaturated zone Kd (L/kg), user's value", code="0"), ref="Kd")
    add(69, value_record("LU", "", "unsaturated zone decay: -1 = hydrolysis", code="-1"))
    add(69, value_record("LU", "0.0", "unsaturated zone decay rate (1/yr), user's value", code="0"),
        ref="Decay_Coeff")
    add(80, rec("SZ", [(16, 25, "0.1"), (26, 35, "0.1"), (36, 45, "0.01")],
                "dispersivity: longitudinal fraction of distance, lateral and vertical ratios"))
    add(85, rec("AT", [(16, 25, "1"), (26, 35, "0.25"), (36, 45, "0.0005"), (46, 55, "1.0")],
                "porous aquifer: medium, porosity, foc, sorption factor"))
    add(85, rec("AT", [(16, 25, "2"), (26, 35, "0.05"), (36, 45, "0.0"), (46, 55, "0.0")],
                "solution limestone conduits: no sorption"), ref="Aquifer_Selection 12")
    add(87, value_record("XW", "0.0", "distance from the unit's edge to the well (m)"))
    add(88, rec("WL", [(16, 25, "1"), (26, 35, "6.0"), (36, 45, "0.0")],
                "well: 1 = position drawn in plume, screen length (m), screen top depth (m)"))
    add(90, value_record("KZ", "", "saturated zone Kd: -1 = from Koc or metal", code="-1"))
    add(90, value_record("KZ", "0.0", "saturated zone Kd (L/kg), user's value", code="0"), ref="Kd")
    add(92, value_record("LZ", "", "saturated zone decay: -1 = hydrolysis", code="-1"))
    add(92, value_record("LZ", "0.0", "saturated zone decay rate (1/yr), user's value", code="0"),
        ref="Decay_Coeff")
    add(99, rec("EN", note="end of the constituent input file", note_col=10))
    return rows


# ---------------------------------------------------------------------------
# Site File Lines: (WMU_Type, Liner, Sequence, Item)

def site_file_lines():
    rows = []

    def add(seq, item, wmu=ALL_WMU, liner="NL,CL"):
        rows.append((wmu, liner, seq, item))

    add(1, rec("CM", note="KRUVASK_V2 site file: tag in columns 1-5, values right-aligned", note_col=10))
    note = 88
    add(5, rec("WU", [(11, 20, "0.0"), (21, 30, "0.0"), (31, 40, "0.0"), (41, 50, "0.0")],
               "area (m2), waste depth (m), depth of base (m), ground-water temperature (C)", note_col=52),
        wmu="LF")
    add(5, rec("WU", [(11, 20, "0.0"), (31, 40, "0.0"), (41, 50, "0.0")],
               "area (m2), depth of base (m), ground-water temperature (C)", note_col=52), wmu="WP")
    add(5, rec("WU", [(11, 20, "0.0"), (21, 30, "0.00"), (31, 40, "0.0"), (41, 50, "0.0"), (51, 60, "0.0"),
                      (61, 70, "0"), (71, 80, "0"), (84, 85, "-1")],
               "area, ponding, base, sludge (m), temperature, distance to surface water (m), "
               "life (yr), soil", note_col=note), wmu="SI", liner="NL")
    add(5, rec("WU", [(11, 20, "0.0"), (21, 30, "0.2"), (31, 40, "0.0")],
               "area (m2), depth of the tilled zone (m), ground-water temperature (C)", note_col=42),
        wmu="LAU", liner="NL")
    add(10, rec("IR", [(11, 20, "0"), (21, 30, "0"), (31, 40, "0")],
                "infiltration (m/yr): silt loam, sandy loam, silty clay loam", note_col=72),
        wmu="LF,SI,LAU")
    add(10, rec("IR", [(11, 20, "0"), (21, 30, "0"), (31, 40, "0"), (41, 50, "1.0"), (51, 60, "1.0"),
                       (61, 70, "1.0")],
                "infiltration (m/yr) low, medium, high waste permeability; class weights", note_col=72),
        wmu="WP")
    add(12, rec("RR", [(11, 20, "0"), (21, 30, "0"), (31, 40, "0")],
                "recharge (m/yr): silt loam, sandy loam, silty clay loam", note_col=42))
    add(16, rec("AQ", [(14, 15, "0")], "number of aquifer records (KQ) that follow"))
    return rows


# ---------------------------------------------------------------------------
# Aquiferal Model Inputs: (Aq_Type, Type, Sequence, Item)

# Fields of an aquifer record, in the order of the site file: the IDs 16, 15, 18
# and 17 of Subsurface Parameters.
PROPERTY = ("hydraulic conductivity (m/yr)", "depth to the water table (m)",
            "hydraulic gradient (-)", "aquifer thickness (m)")
ENVIRONMENTS = [
    # name, geometric means of: conductivity (m/yr), depth to water (m), gradient, thickness (m)
    ("Metamorphic and Igneous", 30, 10, 0.02, 30),
    ("Bedded Sedimentary Rock", 100, 12, 0.01, 25),
    ("Till over Sedimentary Rock", 60, 5, 0.008, 15),
    ("Sand and Gravel", 1500, 6, 0.004, 20),
    ("Alluvial Basins, Valleys, and Fans", 800, 40, 0.005, 60),
    ("Alluvial & Flood Plain with Overbank Deposits", 1000, 4, 0.002, 15),
    ("Alluvial & Flood Plain without Overbank Deposits", 1500, 3, 0.002, 12),
    ("Outwash", 2000, 8, 0.003, 20),
    ("Till and Till over Outwash", 300, 5, 0.005, 10),
    ("Unconsolidated and Semiconsolidated Shallow Aquifers", 400, 6, 0.004, 15),
    ("Coastal Beaches", 3000, 2, 0.001, 10),
    ("Solution Limestone", 3000, 15, 0.003, 40),
]
# "Unknown" is centred on the defaults of Subsurface Parameters (the values the
# writer uses for an "Unknown" environment when the user gives only some).
UNKNOWN = ("Unknown", 1890, 6.1, 0.0057, 12.2)
SPREAD = (0.5, 0.35, 0.4, 0.3)             # log10 standard deviations, named environments
SPREAD_UNKNOWN = (0.8, 0.45, 0.5, 0.4)     # wider for the national mix
# Truncation: the bounds of Parameter Limits for these IDs.
BOUNDS = ((0.01, 1e5), (0.1, 300.0), (1e-5, 0.5), (0.3, 600.0))
SAMPLES = 24            # per environment

# Chemistry spreads per environment, around the constituent file's values (the
# site's pH, the aquifer's and each soil's organic carbon): pH standard
# deviation, log10 standard deviations of the organic carbon fractions. Our
# estimates (see data/README.md): carbonate aquifers are buffered, the
# national mix ("Unknown") spreads widest.
PH_SD = (0.6, 0.5, 0.5, 0.6, 0.4, 0.5, 0.5, 0.5, 0.5, 0.6, 0.6, 0.3, 0.7)
PH_BOUNDS = (4.0, 9.5)
AQUIFER_FOC_SD = (0.5,) * 12 + (0.6,)
AQUIFER_FOC_BOUNDS = (1e-5, 0.02)
SOIL_FOC_SD = (0.3,) * 12 + (0.4,)
SOIL_FOC_BOUNDS = (1e-4, 0.05)


def num(v):
    text = f"{v:.4g}"
    if "e" in text:
        mantissa, exp = text.split("e")
        text = f"{mantissa}E{int(exp):+03d}"
    return text


def kq(values):
    line = "   KQ"
    for v in values:
        line += num(v).rjust(10)
    return line


def ks(index, gm, sd, lo, hi):
    return rec("KS", [(14, 15, str(index)), (16, 25, num(gm)), (26, 35, num(sd)), (36, 45, num(lo)),
                      (46, 55, num(hi))], "log-normal: geometric mean, log10 sd, least, greatest: "
               + PROPERTY[index - 1], note_col=57)


def samples_for(means, spread, rng):
    """Latin-hypercube samples of the four truncated log-normal properties."""
    columns = []
    for k in range(4):
        strata = list(range(SAMPLES))
        rng.shuffle(strata)
        col = []
        for s in strata:
            p = (s + rng.random()) / SAMPLES
            z = normal_quantile(p)
            lo, hi = BOUNDS[k]
            col.append(min(hi, max(lo, means[k] * 10 ** (spread[k] * z))))
        columns.append(col)
    return [[columns[k][i] for k in range(4)] for i in range(SAMPLES)]


def normal_quantile(p):
    # Acklam's rational approximation; ample for sampling.
    a = (-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
         1.383577518672690e+02, -3.066479806614716e+01, 2.506628277459239e+00)
    b = (-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
         6.680131188771972e+01, -1.328068155288572e+01)
    c = (-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
         -2.549732539343734e+00, 4.374664141464968e+00, 2.938163982698783e+00)
    d = (7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00, 3.754408661907416e+00)
    if p < 0.02425:
        q = math.sqrt(-2 * math.log(p))
        return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) / \
               ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1)
    if p > 1 - 0.02425:
        return -normal_quantile(1 - p)
    q = p - 0.5
    r = q * q
    return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q / \
           (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1)


def aquiferal_model_inputs():
    rng = random.Random(20240613)
    rows = []
    for aq, (name, *means) in enumerate(ENVIRONMENTS + [UNKNOWN], start=1):
        spread = SPREAD_UNKNOWN if aq == 13 else SPREAD
        rows += env_rows(aq, samples_for(means, spread, rng), means, spread)
    return rows


def kc(index, sd, lo, hi, what):
    return rec("KC", [(14, 15, str(index)), (26, 35, num(sd)), (36, 45, num(lo)), (46, 55, num(hi))],
               what, note_col=57)


def env_rows(aq, samples, means, spread):
    rows = [(aq, "Sample", i + 1, kq(s)) for i, s in enumerate(samples)]
    seq = len(samples)
    for k in range(4):
        seq += 1
        rows.append((aq, "Statistic", seq, ks(k + 1, means[k], spread[k], *BOUNDS[k])))
    for k, (sd, bounds, what) in enumerate((
            (PH_SD[aq - 1], PH_BOUNDS, "normal around the PH record: sd, least, greatest: ground-water pH"),
            (AQUIFER_FOC_SD[aq - 1], AQUIFER_FOC_BOUNDS,
             "log-normal around AT's f_oc: log10 sd, least, greatest: aquifer organic carbon"),
            (SOIL_FOC_SD[aq - 1], SOIL_FOC_BOUNDS,
             "log-normal around SP's f_oc: log10 sd, least, greatest: soil organic carbon"))):
        seq += 1
        rows.append((aq, "Statistic", seq, kc(k + 1, sd, *bounds, what)))
    rows.append((aq, "Statistic", seq + 1, rec("EN", note="end of the site file", note_col=10)))
    return rows


# ---------------------------------------------------------------------------
# Metals: (CAS, MetalID); the model holds each identifier's partition coefficient.

METALS = [
    (7440360, 1, "antimony"), (7440382, 2, "arsenic"), (7440393, 3, "barium"), (7440417, 4, "beryllium"),
    (7440439, 5, "cadmium"), (7440473, 6, "chromium"), (18540299, 7, "chromium (VI)"), (7440484, 8, "cobalt"),
    (7440508, 9, "copper"), (7439921, 10, "lead"), (7439976, 11, "mercury"), (7439987, 12, "molybdenum"),
    (7440020, 13, "nickel"), (7782492, 14, "selenium"), (7440224, 15, "silver"), (7440280, 16, "thallium"),
    (7440622, 17, "vanadium"), (7440666, 18, "zinc"), (7439965, 19, "manganese"),
]


def write(name, header, rows):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(header)
        for row in rows:
            w.writerow(["" if v is None else v for v in row])


def main():
    write("Model File Lines.csv", ["WMU_Type", "Liner", "Chem_Type", "Sequence", "Item", "Variable_Ref"],
          model_file_lines())
    write("Site File Lines.csv", ["WMU_Type", "Liner", "Sequence", "Item"], site_file_lines())
    write("Aquiferal Model Inputs.csv", ["Aq_Type", "Type", "Sequence", "Item"], aquiferal_model_inputs())
    write("Metals.csv", ["CAS", "MetalID"], [(cas, mid) for cas, mid, _ in METALS])


if __name__ == "__main__":
    main()
