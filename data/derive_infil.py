#!/usr/bin/env python3
"""Derives `Climate` and `Infil` from the climate normals by an annual water balance.

Inputs: inputs/climate_normals.csv (city, state, normal annual precipitation in inches and
mean annual air temperature in degrees F) and inputs/infiltration_factors.csv (the share
of the water surplus that percolates, by soil texture or waste permeability).

Water balance of one climate centre (P precipitation and E evapotranspiration in mm/yr,
T mean air temperature in degrees C):
    E = P / sqrt(0.9 + (P / L)^2),  L = 300 + 25 T + 0.05 T^3   (Turc), at most P;
    surplus S = max(P - E, 0.02 P)   (arid sites keep a little focused recharge);
    no-liner rate = fraction(soil or waste) x S;
    clay-liner rate = min(no-liner rate, K (h + d) / d), K = 0.031536 m/yr, d = 0.9144 m
                      (the clay liner constants of the program), h = 0.3048 m of leachate head.
The ground-water temperature is the mean air temperature plus 1.5 degrees C, at least 1 C.

Run `python3 data/derive_all.py` to rewrite every derived table.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zelkdata as z  # noqa: E402

MM_PER_INCH = 25.4
MIN_SURPLUS_SHARE = 0.02
GROUND_WATER_WARMER_BY_C = 1.5
MIN_GROUND_WATER_TEMP_C = 1.0        # liquid ground water under the coldest centres
CLAY_LINER_CONDUCTIVITY = 0.031536   # m/yr
CLAY_LINER_THICKNESS = 0.9144        # m
LEACHATE_HEAD = 0.3048               # m
CLAY_LINER_MAX_RATE = CLAY_LINER_CONDUCTIVITY * (LEACHATE_HEAD + CLAY_LINER_THICKNESS) / CLAY_LINER_THICKNESS

SOILS = ["SANDY LOAM", "SILT LOAM", "SILTY CLAY LOAM"]
WASTES = ["LOW", "MED", "HIGH"]


def turc_evapotranspiration(p_mm, t_c):
    latent = 300.0 + 25.0 * t_c + 0.05 * t_c ** 3
    return min(p_mm, p_mm / math.sqrt(0.9 + (p_mm / latent) ** 2))


def water_surplus(p_mm, t_c):
    """m/yr."""
    return max(p_mm - turc_evapotranspiration(p_mm, t_c), MIN_SURPLUS_SHARE * p_mm) / 1000.0


def derive():
    factors = {r["Key"]: float(r["Fraction"])
               for r in z.read_dicts(os.path.join(z.INPUTS_DIR, "infiltration_factors.csv"))}
    normals = z.read_dicts(os.path.join(z.INPUTS_DIR, "climate_normals.csv"))
    climate_rows = []
    centres = []
    seen = set()
    for number, r in enumerate(normals, start=1):
        city, state = r["City"], r["State"]
        if (city.lower(), state) in seen:
            raise ValueError(f"{city}, {state} listed twice")
        seen.add((city.lower(), state))
        if len(city) > 25 or len(state) != 2:
            raise ValueError(f"{city}, {state}: city longer than 25 characters or bad state")
        p_mm = float(r["Precipitation_in"]) * MM_PER_INCH
        t_c = (float(r["MeanTemp_F"]) - 32.0) * 5.0 / 9.0
        gw_temp = max(t_c + GROUND_WATER_WARMER_BY_C, MIN_GROUND_WATER_TEMP_C)
        climate_rows.append([number, city, state, round(gw_temp, 1),
                             round(p_mm), round(t_c, 1)])
        centres.append((number, water_surplus(p_mm, t_c)))

    def rate(x):
        return z.round_sig(x, 3)

    infil_rows = []
    for wmu in ("LF", "SI", "WP", "LAU"):
        for number, surplus in centres:
            keys = WASTES if wmu == "WP" else SOILS
            for key in keys:
                no_liner = factors[key] * surplus
                infil_rows.append([wmu, key, number, "NL", rate(no_liner)])
                if wmu in ("LF", "WP"):
                    infil_rows.append([wmu, key, number, "CL", rate(min(no_liner, CLAY_LINER_MAX_RATE))])

    return {
        "Climate": (["ID#", "City", "State", "GW_Temp", "Precipitation", "Air_Temp"], climate_rows),
        "Infil": (["WMUType", "SoilType", "ClimateCenter", "LinerType", "InfilRate"], infil_rows),
    }


def main():
    for table, (header, rows) in derive().items():
        z.write_csv(os.path.join(z.TABLES_DIR, table + ".csv"), header, rows)
        print(f"wrote tables/{table}.csv ({len(rows)} rows)")


if __name__ == "__main__":
    main()
