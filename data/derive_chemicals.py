#!/usr/bin/env python3
"""Derives `Chemical Data`, `SourceBridge` and `DChemicals` from the constituent inputs.

Inputs: inputs/constituents.csv (identity, formula, published properties, among them Koc in
L/kg as its source gives it, and toxicity factors), inputs/degradation.csv (parent -> daughter pathways with yields) and
tables/Source_Ref.csv (the literature sources, found by their short name).
Derived here (formulas in data/README.md): molecular weight from the formula, the two
diffusivities, the inhalation slope factor from the unit risk, the four health-based
numbers, the source of every stored property and the daughters' leachate factors.

Run `python3 data/derive_all.py` to rewrite every derived table.
"""

import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zelkdata as z  # noqa: E402

# Standard atomic weights, g/mol.
ATOMIC_WEIGHT = {
    "H": 1.008, "C": 12.011, "N": 14.007, "O": 15.999, "F": 18.998, "S": 32.06,
    "Cl": 35.45, "Br": 79.904, "I": 126.904,
    "Ag": 107.868, "As": 74.922, "Ba": 137.327, "Be": 9.0122, "Cd": 112.414,
    "Co": 58.933, "Cr": 51.996, "Cu": 63.546, "Hg": 200.592, "Mn": 54.938,
    "Mo": 95.95, "Ni": 58.693, "Pb": 207.2, "Sb": 121.760, "Se": 78.971,
    "Tl": 204.38, "V": 50.942, "Zn": 65.38,
}
# Atomic diffusion volumes of the Fuller correlation; a ring counts -18.3.
FULLER_VOLUME = {"C": 15.9, "H": 2.31, "O": 6.11, "N": 4.54, "F": 14.7, "Cl": 21.0,
                 "Br": 21.9, "I": 29.8, "S": 22.9}
FULLER_RING = -18.3
FULLER_AIR_VOLUME = 19.7
AIR_MOLAR_MASS = 28.97
# Le Bas atomic volumes, cm3/mol; a six-membered ring counts -15.0.
LEBAS_VOLUME = {"C": 14.8, "H": 3.7, "O": 7.4, "N": 10.5, "F": 8.7, "Cl": 24.6,
                "Br": 27.0, "I": 37.0, "S": 25.6}
LEBAS_RING = -15.0
TEMPERATURE_K = 298.15
PRESSURE_BAR = 1.01325
WATER_VISCOSITY_CP = 0.89
SECONDS_PER_YEAR = 31536000.0   # 365-day year
CM2_PER_M2 = 1.0e4

# Residential drinking-water exposure used for the health-based numbers.
EXPOSURE = {
    "target_risk": 1e-5,
    "hazard_quotient": 1.0,
    "body_weight_kg": 70.0,
    "water_intake_l_per_day": 2.0,
    "inhalation_m3_per_day": 20.0,
    "volatilisation_l_per_m3": 0.5,
    "exposure_days_per_year": 350.0,
    "exposure_years": 30.0,
    "cancer_averaging_years": 70.0,
}
# A constituent counts as volatile (inhalation while using tap water) above this Henry's
# law constant and below this molecular weight.
VOLATILE_MIN_HLC = 1e-5
VOLATILE_MAX_MWT = 200.0

HEADER = ["CAS", "CAS_Str", "ChemicalName", "ChemicalType", "Carcinogen", "NewChem",
          "MWt_Value", "Solubility_Value", "Log Koc", "Ka", "Kn", "Kb", "DA", "DW", "HLC",
          "MCL", "C_Ingest_HBN", "NC_Ingest_HBN", "C_Inhale_HBN", "NC_Inhale_HBN",
          "CSFo", "RfD", "CSFi", "RfC"]

# SourceBridge: property column, its SourceRef text.
SOURCE_REFS = [
    ("MWt_Value", "Molwt_Source"), ("Solubility_Value", "Solubility_Source"),
    ("Log Koc", "Log Koc_Source"), ("Ka", "Ka_Source"), ("Kn", "Kn_Source"),
    ("Kb", "Kb_Source"), ("DA", "DA_Source"), ("DW", "DW_Source"), ("HLC", "HLC_Source"),
    ("MCL", "MCL_Source"), ("C_Ingest_HBN", "C_Ingest_HBN_Source"), ("CSFo", "CSFo_Source"),
    ("NC_Ingest_HBN", "NC_Ingest_HBN_Source"), ("RfD", "RfD_Source"),
    ("C_Inhale_HBN", "C_Inhale_HBN_Source"), ("CSFi", "CSFi_Source"),
    ("NC_Inhale_HBN", "NC_Inhale_HBN_Source"), ("RfC", "RfC_Source"),
]


def parse_formula(formula):
    atoms = {}
    pos = 0
    for m in re.finditer(r"([A-Z][a-z]?)(\d*)", formula):
        if m.start() != pos:
            break
        atoms[m.group(1)] = atoms.get(m.group(1), 0) + int(m.group(2) or 1)
        pos = m.end()
    if pos != len(formula) or not atoms:
        raise ValueError(f"cannot read the formula {formula!r}")
    return atoms


def molecular_weight(atoms):
    return sum(ATOMIC_WEIGHT[el] * n for el, n in atoms.items())


def air_diffusivity(atoms, rings, mwt):
    """Fuller-Schettler-Giddings, cm2/s."""
    volume = sum(FULLER_VOLUME[el] * n for el, n in atoms.items()) + FULLER_RING * rings
    m_ab = 2.0 / (1.0 / mwt + 1.0 / AIR_MOLAR_MASS)
    return (0.00143 * TEMPERATURE_K ** 1.75
            / (PRESSURE_BAR * math.sqrt(m_ab)
               * (volume ** (1.0 / 3.0) + FULLER_AIR_VOLUME ** (1.0 / 3.0)) ** 2))


def water_diffusivity(atoms, rings):
    """Hayduk-Laudie, cm2/s."""
    volume = sum(LEBAS_VOLUME[el] * n for el, n in atoms.items()) + LEBAS_RING * rings
    return 13.26e-5 / (WATER_VISCOSITY_CP ** 1.14 * volume ** 0.589)


def health_based_numbers(csfo, rfd, csfi, rfc):
    """The four HBNs in mg/L (None where the toxicity factor is missing)."""
    e = EXPOSURE
    cancer = e["target_risk"] * e["body_weight_kg"] * e["cancer_averaging_years"] * 365.0
    exposure = e["exposure_days_per_year"] * e["exposure_years"]
    c_ingest = cancer / (exposure * e["water_intake_l_per_day"] * csfo) if csfo else None
    nc_ingest = (e["hazard_quotient"] * rfd * e["body_weight_kg"] * 365.0
                 / (e["exposure_days_per_year"] * e["water_intake_l_per_day"])) if rfd else None
    c_inhale = (cancer / (exposure * e["volatilisation_l_per_m3"] * e["inhalation_m3_per_day"] * csfi)
                if csfi else None)
    nc_inhale = (e["hazard_quotient"] * rfc * 365.0
                 / (e["exposure_days_per_year"] * e["volatilisation_l_per_m3"])) if rfc else None
    return [z.round_sig(v, 2) for v in (c_ingest, nc_ingest, c_inhale, nc_inhale)]


def log_koc(koc, name):
    """The stored logarithm of Koc, at full precision: 10 to its power gives Koc with the
    digits its source gives (592 stays 592, not 588.8 as two decimals of the logarithm give)."""
    if koc is None:
        return None
    if koc <= 0:
        raise ValueError(f"{name}: Koc must be positive")
    return math.log10(koc)


def source_numbers():
    numbers = {}
    for row in z.read_dicts(os.path.join(z.TABLES_DIR, "Source_Ref.csv")):
        numbers[row["Source"]] = int(row["Reference Number"])
    return numbers


def derive():
    """Returns {table name: (header, rows)}."""
    refs = source_numbers()
    inputs = z.read_dicts(os.path.join(z.INPUTS_DIR, "constituents.csv"))
    chem_rows = []
    bridge_rows = []
    by_cas = {}
    names = set()
    for r in inputs:
        cas = z.cas_number(r["CAS_Str"])
        if cas in by_cas:
            raise ValueError(f"{r['CAS_Str']} listed twice")
        name = r["ChemicalName"]
        if name.lower() in names:
            raise ValueError(f"{name} listed twice")
        names.add(name.lower())
        ctype = r["ChemicalType"]
        if ctype not in ("M", "O"):
            raise ValueError(f"{name}: type must be M or O")
        atoms = parse_formula(r["Formula"])
        rings = int(r["Rings"] or 0)
        mwt = molecular_weight(atoms)
        hlc = z.num(r["HLC"])
        if ctype == "O":
            da = z.round_sig(air_diffusivity(atoms, rings, mwt), 3)
            dw_cm2s = water_diffusivity(atoms, rings)
            dw_source = refs["Hayduk-Laudie correlation"]
        else:
            da = None
            dw_cm2s = z.num(r["DW_Ion"])
            dw_source = refs["CRC Handbook 2014"]
        dw = z.round_sig(dw_cm2s * SECONDS_PER_YEAR / CM2_PER_M2, 3) if dw_cm2s else None
        volatile = ctype == "O" and hlc is not None and hlc >= VOLATILE_MIN_HLC and mwt < VOLATILE_MAX_MWT
        iur = z.num(r["IUR"])
        csfo, rfd = z.num(r["CSFo"]), z.num(r["RfD"])
        # Inhalation factors matter for tap water only when the constituent volatilises.
        csfi = z.round_sig(iur * 1000.0 * 70.0 / 20.0, 3) if (iur and volatile) else None
        rfc = z.num(r["RfC"]) if volatile else None
        carcinogen = r["Carcinogen"] or None
        if (csfo or csfi) and carcinogen != "C":
            raise ValueError(f"{name} has a slope factor but is not marked carcinogen")
        c_ing, nc_ing, c_inh, nc_inh = health_based_numbers(csfo, rfd, csfi, rfc)
        row = {
            "CAS": cas, "CAS_Str": z.format_cas(cas), "ChemicalName": name,
            "ChemicalType": ctype, "Carcinogen": carcinogen, "NewChem": "FALSE",
            "MWt_Value": round(mwt, 2), "Solubility_Value": z.num(r["Solubility"]),
            "Log Koc": log_koc(z.num(r["Koc"]), name), "Ka": z.num(r["Ka"]), "Kn": z.num(r["Kn"]),
            "Kb": z.num(r["Kb"]), "DA": da, "DW": dw, "HLC": hlc, "MCL": z.num(r["MCL"]),
            "C_Ingest_HBN": c_ing, "NC_Ingest_HBN": nc_ing,
            "C_Inhale_HBN": c_inh, "NC_Inhale_HBN": nc_inh,
            "CSFo": csfo, "RfD": rfd, "CSFi": csfi, "RfC": rfc,
        }
        hydrolysis = refs[r["HydrolysisRef"]] if r["HydrolysisRef"] else None
        property_source = {
            "MWt_Value": refs["CRC Handbook 2014"],
            "Solubility_Value": refs["Mackay et al. 2006"], "Log Koc": refs["Soil screening guidance 1996"],
            "Ka": hydrolysis, "Kn": hydrolysis, "Kb": hydrolysis,
            "DA": refs["Fuller correlation"], "DW": dw_source, "HLC": refs["Soil screening guidance 1996"],
            "MCL": refs["Drinking-water MCL"],
            "CSFo": refs["Toxicity assessments"], "RfD": refs["Toxicity assessments"],
            "CSFi": refs["Toxicity assessments"], "RfC": refs["Toxicity assessments"],
            "C_Ingest_HBN": refs["Derived HBN"], "NC_Ingest_HBN": refs["Derived HBN"],
            "C_Inhale_HBN": refs["Derived HBN"], "NC_Inhale_HBN": refs["Derived HBN"],
        }
        for column, source_ref in SOURCE_REFS:
            if row[column] is not None:
                if property_source[column] is None:
                    raise ValueError(f"{name}: {column} has a value but no source")
                bridge_rows.append((cas, source_ref, property_source[column]))
        by_cas[cas] = row
        chem_rows.append(row)
    chem_rows.sort(key=lambda row: row["CAS"])
    bridge_rows.sort(key=lambda b: (b[0], [s for _, s in SOURCE_REFS].index(b[1])))

    dchem_rows = []
    for d in z.read_dicts(os.path.join(z.INPUTS_DIR, "degradation.csv")):
        parent, daughter = z.cas_number(d["ParentCAS_Str"]), z.cas_number(d["DaughterCAS_Str"])
        for cas, label in ((parent, d["Parent"]), (daughter, d["Daughter"])):
            if cas not in by_cas:
                raise ValueError(f"degradation pathway names {label}, which is no constituent")
            if by_cas[cas]["ChemicalName"] != label:
                raise ValueError(f"degradation pathway: {z.format_cas(cas)} is not {label}")
        factor = float(d["Yield"]) * by_cas[daughter]["MWt_Value"] / by_cas[parent]["MWt_Value"]
        dchem_rows.append([parent, daughter, z.round_sig(factor, 4)])

    return {
        "Chemical Data": (HEADER, [[row[h] for h in HEADER] for row in chem_rows]),
        "SourceBridge": (["CAS", "SourceRef", "RefNumber"], [list(b) for b in bridge_rows]),
        "DChemicals": (["ParentCAS", "CAS", "LeachateFactor"], dchem_rows),
    }


def main():
    for table, (header, rows) in derive().items():
        z.write_csv(os.path.join(z.TABLES_DIR, table + ".csv"), header, rows)
        print(f"wrote tables/{table}.csv ({len(rows)} rows)")


if __name__ == "__main__":
    main()
