#!/usr/bin/env python3
"""Writes resources/StarterPreset.quorvel: the built-in starter preset, a state document
listing every parameter but "Mix", byte for byte as the processor's state writer writes it."""

import pathlib
import sys

MONO = ["Macro1", "Macro2", "Macro3", "Macro4", "Lfo1", "Lfo2", "Lfo3", "Lfo4", "Lfo5", "Lfo6"]
POLY = ["VectorSpace1X", "VectorSpace1Y", "VectorSpace2X", "VectorSpace2Y", "VectorSpace3X", "VectorSpace3Y"]
CONTINUOUS_STEMS = ["AllpassCutoff", "BalanceGain", "BalancePan", "DelayFeedback", "DelayMix", "DelayTime",
                    "DiffuserDelayTime", "DiffuserFeedback", "DiffuserMix", "DistortionAmount", "DistortionMix",
                    "FilterCutoff"]
CHOICE_STEMS = ["AllpassOrder", "DistortionType", "FilterOrder", "FilterType"]

# Amounts that differ from "no modulation" (0.5).
AMOUNTS = {
    "AllpassCutoff1_Effect_VectorSpace1X": "0.9",
    "DelayMix2_Effect_VectorSpace2Y": "0.292953",
    "DelayTime2_Effect_VectorSpace3X": "0.6",
    "DistortionAmount0_Effect_VectorSpace1Y": "0.54425",
    "DistortionMix0_Effect_VectorSpace2Y": "0.75",
    "X_VectorSpace1Transform1_Lfo1": "1",
    "X_VectorSpace1Transform2_Macro1": "0.75",
    "X_VectorSpace3Transform1_Lfo1": "1",
    "Y_VectorSpace1Transform2_Macro1": "0.75",
    "Y_VectorSpace2Transform1_Macro2": "1",
}


def per_slot(stem, values):
    return {f"{stem}{s}_Effect": values[s] for s in range(3)}


def values():
    v = {}
    for stem in CONTINUOUS_STEMS:
        for s in range(3):
            for source in POLY:
                v[f"{stem}{s}_Effect_{source}"] = "0.5"
    for n in range(1, 7):
        for base in ("Frequency", "Scale"):
            for source in MONO:
                v[f"{base}_Lfo{n}_{source}"] = "0.5"
    for sp in range(1, 4):
        for t in range(1, 5):
            for base in ("X", "Y"):
                for source in MONO:
                    v[f"{base}_VectorSpace{sp}Transform{t}_{source}"] = "0.5"
    v.update(AMOUNTS)

    v.update(per_slot("AllpassCutoff", ["1", "0.5", "1"]))
    v.update(per_slot("AllpassOrder", ["0", "1", "0"]))
    v.update(per_slot("BalanceGain", ["0.8"] * 3))
    v.update(per_slot("BalancePan", ["0.5"] * 3))
    v.update(per_slot("DelayTime", ["0.5", "0.5", "0.6"]))
    v.update(per_slot("DelayFeedback", ["0.5", "0.5", "0.708703"]))
    v.update(per_slot("DelayMix", ["0.5", "0.5", "0.267969"]))
    for stem in ("DiffuserDelayTime", "DiffuserFeedback", "DiffuserMix"):
        v.update(per_slot(stem, ["0.5"] * 3))
    v.update(per_slot("DistortionAmount", ["0.932719", "0.5", "0.5"]))
    v.update(per_slot("DistortionMix", ["0.612594", "0.5", "0.5"]))
    for stem, value in (("DistortionType", "0"), ("FilterCutoff", "1"), ("FilterOrder", "0"), ("FilterType", "0")):
        v.update(per_slot(stem, [value] * 3))

    v["ProcessorType1"] = "0.833333"
    v["ProcessorType2"] = "0.166667"
    v["ProcessorType3"] = "0.5"
    v["VoiceCount"] = "0.2"
    v["Bypass"] = "0"
    for m, value in zip(range(1, 5), ["0.226516", "1", "0.5", "0.5"]):
        v[f"Macro_{m}"] = value
    for n in range(1, 7):
        v[f"Enable_Lfo{n}"] = "1"
        v[f"Frequency_Lfo{n}"] = "0.5"
        v[f"Scale_Lfo{n}"] = "1"
        v[f"SyncType_Lfo{n}"] = "0"
        v[f"Shape_Lfo{n}"] = "0.8" if n == 1 else "0"
    for sp, value in zip(range(1, 4), ["0", "0.166667", "0"]):
        v[f"Shape_VectorSpace{sp}"] = value
    types = {(1, 1): "0.428571", (1, 2): "0.285714", (2, 1): "0.142857", (3, 1): "0.428571"}
    for sp in range(1, 4):
        for t in range(1, 5):
            group = f"VectorSpace{sp}Transform{t}"
            v[f"Enable_{group}"] = "1"
            v[f"Type_{group}"] = types.get((sp, t), "0")
            xy = "0.75" if (sp, t) == (1, 2) else "0.5"
            v[f"X_{group}"] = xy
            v[f"Y_{group}"] = xy
    return v


def document(v):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", "<state>"]
    # Code-point order of the identifiers, as the registry keeps them.
    for identifier in sorted(v, key=lambda s: s.encode("utf-8")):
        lines.append(f'  <param id="{identifier}" val="{v[identifier]}"/>')
    lines.append("</state>")
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "resources" / "StarterPreset.quorvel"
    v = values()
    assert len(v) == 714, len(v)
    out.write_bytes(document(v))
    print(f"{out.name}: {len(v)} parameters, {out.stat().st_size} bytes", file=sys.stderr)


if __name__ == "__main__":
    main()
