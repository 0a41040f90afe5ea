#!/usr/bin/env python3
"""Derives the Tier 1 thresholds `LCTV` from the constituent tables and the national DAFs.

Inputs: tables/Chemical Data.csv (standards), tables/DChemicals.csv (daughter products),
tables/TCRule.csv (toxicity-characteristic levels), inputs/national_daf.csv (the generic
dilution-attenuation factor per WMU type and liner, of a mobile, non-degrading constituent)
and inputs/national_daf_constituents.csv (the factors of the constituents whose sorption or
decay changes them); the groundwater model's tool kruvask_national_daf writes both.

For every shipped constituent, WMU type (0 LF, 1 SI, 2 WP, 3 LAU) and liner (0, 1, 2;
land application units 0 only), with the DAF of that constituent, WMU type and liner (its
own factor when it has one, else the generic factor):
    MCLLCTV = MCL x DAF (x 0.85 for a metal), then capped by the TC level and 1000 mg/L;
    HBNLCTV = the lowest of the four HBNs x DAF (x 0.85 for a metal), capped the same way,
              then by each daughter product: its lowest HBN x the daughter's DAF (x 0.85
              for a metal daughter) / LeachateFactor; HBN_CAP_TDP is "TRUE" when a daughter
              lowered it.
These are the caps that the Tier 2 post-processing applies to model-derived thresholds.
Thresholds are rounded to two significant digits after the caps.

Run `python3 data/derive_all.py` to rewrite every derived table.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zelkdata as z  # noqa: E402

METAL_FACTOR = 0.85
THRESHOLD_CAP = 1000.0
# The controlling HBN is the lowest; on a tie the first of this order.
HBN_COLUMNS = [("C_Ingest_HBN", "Ingestion", "Cancer"),
               ("NC_Ingest_HBN", "Ingestion", "Non-cancer"),
               ("C_Inhale_HBN", "Inhalation", "Cancer"),
               ("NC_Inhale_HBN", "Inhalation", "Non-cancer")]
HEADER = ["CAS", "WMUType", "Liner", "MCLLCTV", "HBNLCTV", "MCL_DAF", "HBN_DAF",
          "HBNPath", "HBNEffect", "HBN_CAP_TDP"]


def controlling_hbn(chem):
    best = None
    for column, path, effect in HBN_COLUMNS:
        value = z.num(chem[column])
        if value is not None and (best is None or value < best[0]):
            best = (value, path, effect)
    return best


def derive():
    chems = z.read_dicts(os.path.join(z.TABLES_DIR, "Chemical Data.csv"))
    by_cas = {int(c["CAS"]): c for c in chems}
    daughters = {}
    for d in z.read_dicts(os.path.join(z.TABLES_DIR, "DChemicals.csv")):
        daughters.setdefault(int(d["ParentCAS"]), []).append((int(d["CAS"]), z.num(d["LeachateFactor"])))
    tc_level = {}
    for t in z.read_dicts(os.path.join(z.TABLES_DIR, "TCRule.csv")):
        tc_level.setdefault(int(t["CASNumber"]), float(t["TCLevel"]))
    generic = {}
    for d in z.read_dicts(os.path.join(z.INPUTS_DIR, "national_daf.csv")):
        generic.setdefault(int(d["WMUType"]), []).append((int(d["Liner"]), float(d["DAF"])))
    own = {}
    for d in z.read_dicts(os.path.join(z.INPUTS_DIR, "national_daf_constituents.csv")):
        own[(int(d["CAS"]), int(d["WMUType"]), int(d["Liner"]))] = float(d["DAF"])

    def daf(cas, wmu, liner, generic_factor):
        return own.get((cas, wmu, liner), generic_factor)

    def capped(value, cas):
        if cas in tc_level and tc_level[cas] < value:
            value = tc_level[cas]
        return min(value, THRESHOLD_CAP)

    rows = []
    for chem in sorted(chems, key=lambda c: int(c["CAS"])):
        if (chem["NewChem"] or "").upper() == "TRUE":
            continue
        cas = int(chem["CAS"])
        metal = METAL_FACTOR if chem["ChemicalType"] == "M" else 1.0
        mcl = z.num(chem["MCL"])
        hbn = controlling_hbn(chem)
        for wmu in sorted(generic):
            for liner, generic_factor in sorted(generic[wmu]):
                factor = daf(cas, wmu, liner, generic_factor)
                mcl_lctv = capped(mcl * factor * metal, cas) if mcl is not None else None
                hbn_lctv, capped_by_daughter = None, False
                if hbn is not None:
                    hbn_lctv = capped(hbn[0] * factor * metal, cas)
                    for daughter, leachate_factor in daughters.get(cas, []):
                        d_chem = by_cas[daughter]
                        d_hbn = controlling_hbn(d_chem)
                        if d_hbn is None or not leachate_factor:
                            continue
                        d_metal = METAL_FACTOR if d_chem["ChemicalType"] == "M" else 1.0
                        d_factor = daf(daughter, wmu, liner, generic_factor)
                        d_lctv = d_hbn[0] * d_factor * d_metal / leachate_factor
                        if d_lctv < hbn_lctv:
                            hbn_lctv, capped_by_daughter = d_lctv, True
                rows.append([
                    cas, wmu, liner, z.round_sig(mcl_lctv, 2), z.round_sig(hbn_lctv, 2),
                    factor if mcl is not None else None, factor if hbn is not None else None,
                    hbn[1] if hbn else None, hbn[2] if hbn else None,
                    "TRUE" if capped_by_daughter else "FALSE",
                ])
    return {"LCTV": (HEADER, rows)}


def main():
    for table, (header, rows) in derive().items():
        z.write_csv(os.path.join(z.TABLES_DIR, table + ".csv"), header, rows)
        print(f"wrote tables/{table}.csv ({len(rows)} rows)")


if __name__ == "__main__":
    main()
