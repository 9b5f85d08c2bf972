#!/usr/bin/env python3
"""workflow-check.py WORKFLOW KIT-SCRIPT DEPENDABOT STEPS-FOLDER

Checks what actionlint does not in the CI workflow, each problem printed as
"WORKFLOW: [rule] message", exit code 1 if there is any:

  [permissions]      the token only reads the repository; a job asks for more only as the
                     table below allows it
  [concurrency]      a newer run of the same branch ends the older one
  [pinned]           every action at a full commit, its release in a comment beside it, and
                     that commit one whose inputs the table below knows
  [inputs]           each action given only the inputs its action.yml declares, and those it
                     requires; every checkout without the token left in .git/config
  [limits]           every job has a time limit; the limits of its steps add up to less, with
                     room left to keep the results; the steps that run the suite have one; the
                     test kit's limit for each program times its programs, and the pictures',
                     fit in the step that runs it
  [kept-on-failure]  a job that runs the suite or the kit keeps its logs with if: always()
  [uploads]          every upload fails when what it keeps is not there (if-no-files-found:
                     error), but one that runs only on failure, which may warn; nothing it
                     keeps goes before a week is out (retention-days), so a re-run finds it
  [shell]            every step's shell is known
  [dependabot]       DEPENDABOT proposes updates of the actions
  [release]          a job that may write runs only for a pushed version tag (never for a run by
                     hand), and only after every job that builds or tests

and writes every run: step in a POSIX shell or bash into STEPS-FOLDER, as the runner would run
it (its ${{ }} expressions replaced), for shellcheck: in a container the default is `sh -e`, on
a Linux runner `bash -eo pipefail`; steps in cmd or PowerShell are not written.
"""
import re
import sys

import yaml

# Each action the workflow may use, at the commits it may be pinned to, with the inputs that
# commit's action.yml declares (and those it requires): a new pin needs its row here.
ACTIONS = {
    "actions/checkout": {
        "3d3c42e5aac5ba805825da76410c181273ba90b1": (
            "v7.0.1",
            "repository ref token ssh-key ssh-known-hosts ssh-strict ssh-user persist-credentials path clean filter "
            "sparse-checkout sparse-checkout-cone-mode fetch-depth fetch-tags show-progress lfs submodules "
            "set-safe-directory github-server-url allow-unsafe-pr-checkout",
            "",
        ),
    },
    "actions/upload-artifact": {
        "bbbca2ddaa5d8feaa63e36b76fdaad77386f024f": (
            "v7.0.0",
            "name path if-no-files-found retention-days compression-level overwrite include-hidden-files archive",
            "path",
        ),
    },
    "actions/attest-build-provenance": {
        "a2bbfa25375fe432b6a289bc6b6cd05ecd0c4c32": (
            "v4.1.0",
            "subject-path subject-digest subject-name subject-checksums predicate-type predicate predicate-path "
            "push-to-registry create-storage-record show-summary github-token",
            "",
        ),
    },
    "actions/download-artifact": {
        "3e5f45b2cfb9172054b4087a40e8e0b5a5461e7c": (
            "v8.0.1",
            "name artifact-ids path pattern merge-multiple github-token repository run-id skip-decompress "
            "digest-mismatch",
            "",
        ),
    },
}

# The permissions a job may ask for beyond reading: the release's, to publish it; the job that
# makes its files, to attest their provenance.
JOB_PERMISSIONS = {
    "release": {"contents": "write"},
    "prepare-release": {"contents": "read", "id-token": "write", "attestations": "write"},
}
# What runs a job only for a pushed version tag.
FOR_A_TAG = "github.event_name == 'push' && startsWith(github.ref, 'refs/tags/v')"
# The fewest days an upload is kept: a re-run within a working week finds it.
KEPT_DAYS = 7

# Minutes a job keeps beyond its steps' limits, to start, check out and keep its results.
ROOM_MINUTES = 5
# Seconds the kit needs beyond its programs' and pictures' limits (unpacking, moving reports).
KIT_ROOM_SECONDS = 60

workflow_path, kit_path, dependabot_path, steps_folder = sys.argv[1:5]
text = open(workflow_path, encoding="utf-8").read()
workflow = yaml.safe_load(text)
problems = []


def problem(rule, message):
    problems.append(f"{workflow_path}: [{rule}] {message}")


def minutes(value):
    return value if isinstance(value, (int, float)) else None


# The kit: how many programs it runs by default, and the pictures' limit.
kit = open(kit_path, encoding="utf-8").read()
kit_programs = re.search(r'set "ZAMBLO_KIT_PROGRAMS=([^"]*)"', kit)
kit_pictures = re.search(r"zamblo_watchdog\.exe (\d+) zamblo_screenshots\.exe", kit)
if not kit_programs or not kit_pictures:
    sys.exit(f"workflow-check.py: cannot read the programs and the pictures' limit from {kit_path}")
kit_program_count = len(kit_programs.group(1).split())
kit_pictures_seconds = int(kit_pictures.group(1))

# [permissions], [concurrency]
if workflow.get("permissions") != {"contents": "read"}:
    problem("permissions", f"the workflow's permissions are {workflow.get('permissions')!r}, not contents: read")
concurrency = workflow.get("concurrency") or {}
if not isinstance(concurrency, dict) or not concurrency.get("group") or concurrency.get("cancel-in-progress") is not True:
    problem("concurrency", "no concurrency group that cancels a superseded run")

# [dependabot]
try:
    updates = yaml.safe_load(open(dependabot_path, encoding="utf-8")).get("updates") or []
except (OSError, AttributeError, yaml.YAMLError):
    updates = []
if not any(update.get("package-ecosystem") == "github-actions" for update in updates):
    problem("dependabot", f"{dependabot_path} does not propose updates of the actions (github-actions)")

# [pinned]: on the text, as the comment is lost to YAML.
for number, line in enumerate(text.splitlines(), 1):
    found = re.match(r"\s*(?:-\s+)?uses:\s*(\S+)(.*)$", line)
    if not found:
        continue
    action, rest = found.groups()
    name, _, ref = action.partition("@")
    pin = ACTIONS.get(name, {}).get(ref)
    if not re.fullmatch(r"[0-9a-f]{40}", ref):
        problem("pinned", f"line {number}: {action} is not taken at a full commit")
    elif not pin:
        problem("pinned", f"line {number}: {action}: a commit the table of tests/lint/workflow-check.py does not know")
    elif not re.fullmatch(r"\s*#\s*" + re.escape(pin[0]) + r"\s*", rest):
        problem("pinned", f"line {number}: {action} lacks its release in a comment (# {pin[0]})")


def job_systems(job):
    """The runner's systems a job runs on, with a matrix's values put in."""
    runs_on = str(job.get("runs-on", ""))
    found = re.fullmatch(r"\$\{\{\s*matrix\.([\w-]+)\s*\}\}", runs_on)
    if found:
        values = (job.get("strategy") or {}).get("matrix", {}).get(found.group(1))
        labels = values if isinstance(values, list) else []
    elif "${{" in runs_on:
        labels = []
    else:
        labels = [runs_on]
    return {("windows" if label.startswith("windows") else "linux" if label.startswith("ubuntu") else "?") for label in labels} or {"?"}


defaults_shell = ((workflow.get("defaults") or {}).get("run") or {}).get("shell")
count = 0
for job_name, job in workflow["jobs"].items():
    steps = job.get("steps", [])
    job_minutes = minutes(job.get("timeout-minutes"))
    # [limits]
    if job_minutes is None:
        problem("limits", f"job {job_name} has no time limit (timeout-minutes)")
    else:
        step_minutes = sum(minutes(step.get("timeout-minutes")) or 0 for step in steps)
        if step_minutes + ROOM_MINUTES > job_minutes:
            problem("limits", f"job {job_name}: its steps' limits ({step_minutes} min) leave less than "
                              f"{ROOM_MINUTES} min of its {job_minutes}")
    # [permissions]
    if "permissions" in job and job["permissions"] != JOB_PERMISSIONS.get(job_name):
        problem("permissions", f"job {job_name} asks for {job['permissions']!r}")

    systems = job_systems(job)
    job_shell = ((job.get("defaults") or {}).get("run") or {}).get("shell") or defaults_shell
    runs_suite = None
    for number, step in enumerate(steps):
        label = f"job {job_name}, step {number + 1} ({step.get('name') or step.get('uses') or 'run'})"
        # [inputs]
        if "uses" in step:
            name, _, ref = step["uses"].partition("@")
            pin = ACTIONS.get(name, {}).get(ref)
            given = set((step.get("with") or {}).keys())
            if pin:
                declared, required = set(pin[1].split()), set(pin[2].split())
                for unknown in sorted(given - declared):
                    problem("inputs", f"{label}: {name} {pin[0]} has no input {unknown!r}")
                for missing in sorted(required - given):
                    problem("inputs", f"{label}: {name} {pin[0]} requires the input {missing!r}")
            if name == "actions/checkout" and (step.get("with") or {}).get("persist-credentials") is not False:
                problem("inputs", f"{label}: the checkout keeps the token (persist-credentials: false is missing)")
            if name == "actions/upload-artifact":
                given_with = step.get("with") or {}
                allowed = ("error", "warn") if step.get("if") == "failure()" else ("error",)
                if given_with.get("if-no-files-found") not in allowed:
                    problem("uploads", f"{label}: if-no-files-found is {given_with.get('if-no-files-found')!r}, "
                                       f"not {' or '.join(allowed)}")
                days = given_with.get("retention-days")
                if days is not None and (not isinstance(days, int) or days < KEPT_DAYS):
                    problem("uploads", f"{label}: kept {days} days, fewer than a re-run may need ({KEPT_DAYS})")
            if name == "actions/upload-artifact" and runs_suite and step.get("if") == "always()":
                paths = str((step.get("with") or {}).get("path", ""))
                if all(needed in paths for needed in runs_suite):
                    runs_suite = None
            continue
        script = step.get("run")
        if script is None:
            continue
        # [limits], and what a failure of the suite must leave behind
        if re.search(r"build\.sh test|run-tests\.cmd", script):
            runs_suite = ("ctest.log", "LastTest") if "build.sh test" in script else ("results",)
            if minutes(step.get("timeout-minutes")) is None:
                problem("limits", f"{label} runs the suite without a time limit of its own")
        if "run-tests.cmd" in script:
            limit = (step.get("env") or {}).get("ZAMBLO_KIT_LIMIT")
            step_seconds = (minutes(step.get("timeout-minutes")) or 0) * 60
            if not isinstance(limit, int):
                problem("limits", f"{label}: the kit's limit for one program (ZAMBLO_KIT_LIMIT) is not set")
            elif kit_program_count * limit + kit_pictures_seconds + KIT_ROOM_SECONDS > step_seconds:
                problem("limits", f"{label}: {kit_program_count} programs of {limit} s and the pictures' "
                                  f"{kit_pictures_seconds} s do not fit in the step's {step_seconds} s")
        # [shell]: as the runner chooses it.
        shell = step.get("shell") or job_shell
        if shell is None:
            if systems == {"linux"}:
                shell = "sh" if job.get("container") else "bash"
            elif systems == {"windows"}:
                shell = "pwsh"
            else:
                problem("shell", f"{label}: cannot tell where it runs (runs-on: {job.get('runs-on')})")
                continue
        if shell in ("bash", "sh"):
            header = "#!/bin/bash\nset -eo pipefail\n" if shell == "bash" else "#!/bin/sh\nset -e\n"
            with open(f"{steps_folder}/{job_name}-{number + 1}.sh", "w", encoding="utf-8") as out:
                out.write(header + re.sub(r"\$\{\{.*?\}\}", "expression", script))
            count += 1
    # [kept-on-failure]
    if runs_suite:
        problem("kept-on-failure", f"job {job_name} keeps no {' and no '.join(runs_suite)} with if: always()")

# [release]
testing = [name for name, job in workflow["jobs"].items()
           if any(re.search(r"build\.sh|run-tests\.cmd", str(step.get("run", ""))) for step in job.get("steps", []))]
for job_name, job in workflow["jobs"].items():
    if "permissions" not in job:
        continue
    if FOR_A_TAG not in str(job.get("if", "")):
        problem("release", f"job {job_name} may write, and runs for more than a version tag (if: {FOR_A_TAG})")
    needs = job.get("needs", [])
    needs = [needs] if isinstance(needs, str) else needs
    for missing in [name for name in testing if name not in needs]:
        problem("release", f"job {job_name} may write, and does not wait for job {missing}")

for line in problems:
    print(line)
print(f"workflow-check.py: {len(problems)} problem{'' if len(problems) == 1 else 's'}, {count} shell steps written")
sys.exit(1 if problems else 0)
