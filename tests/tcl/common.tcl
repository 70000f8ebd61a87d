# Shared set-up of the script tests: tcltest, Tk on the tests' X server
# (none for a file that runs with no display: run_tcltest.sh), and the
# packages under test from the build directory (TCLLIBPATH).
package require tcltest 2.5
namespace import -force ::tcltest::*

if {[info exists ::env(DISPLAY)]} {
    package require Tk
    wm withdraw .
}
testConstraint display [info exists ::env(DISPLAY)]
# The sanitizer build preloads its runtime into tclsh (tests/CMakeLists.txt):
# its shadow memory and its own heap make address-space limits and heap
# figures mean nothing there.
testConstraint notSanitized [expr {![string match *libasan* [array get ::env LD_PRELOAD]]}]

# Constraints that stand for an installed tool, a device or a working
# display (not for a choice of build, such as the sanitizer's):
#     requiredConstraint name description condition
# sets the constraint from the condition, an expression evaluated in the
# caller's scope.  Locally a false one skips its cases, and tcltest's
# summary lists the skips; on CI (CI=true in the environment) a false one
# fails the file there and then, naming what is missing, so that a
# machine without the tool cannot pass by skipping.
proc requiredConstraint {name description condition} {
    set ok [expr {[catch {uplevel 1 [list expr $condition]} value] == 0 && $value}]
    testConstraint $name $ok
    if {!$ok && [info exists ::env(CI)] && $::env(CI) eq "true"} {
        return -code error -errorcode [list RUVEX TEST REQUIRED $name] \
            "required on CI: constraint \"$name\" ($description) does not hold"
    }
    return $ok
}

# The address digits and tag of a pointer string.
proc ptrDigits {ptr} {
    regexp {^_([0-9a-f]+)(_p_.*)$} $ptr -> digits tag
    return $digits
}
proc ptrTag {ptr} {
    regexp {^_([0-9a-f]+)(_p_.*)$} $ptr -> digits tag
    return $tag
}

# The error code of the last failed command, for error-class checks.
proc errorCodeOf {script} {
    catch {uplevel 1 $script}
    return $::errorCode
}

# Error cases from a table: errorCases name title ?option value ...? rows
# Each row {what script message errorCode} becomes the test name.K (K from
# 1) titled "title: what", run at the caller's level with the options given
# (-setup, -cleanup, -constraints), expecting -returnCodes error, exactly
# the message and exactly the error code.
proc errorCases {name title args} {
    set options [lrange $args 0 end-1]
    set k 0
    foreach row [lindex $args end] {
        if {[llength $row] != 4} {
            return -code error "errorCases $name: row [expr {$k + 1}] is not {what script message errorCode}"
        }
        lassign $row what script message code
        incr k
        # -errorCode is a glob pattern; escape it so it matches exactly.
        set pattern [string map {\\ \\\\ * \\* ? \\? [ \\[ ] \\]} $code]
        uplevel 1 [list test $name.$k "$title: $what" {*}$options -body $script \
            -returnCodes error -result $message -errorCode $pattern]
    }
}

# Named checks: checks name expr ?name expr ...? gives {name 1 name 0 ...},
# each expression evaluated in the caller's scope, so that a failed case
# says which clause broke.
proc checks {args} {
    set r {}
    foreach {name e} $args {
        lappend r $name [uplevel 1 [list expr $e]]
    }
    return $r
}

# Runs the event loop until a timer armed now for ms milliseconds has
# fired.  Tcl fires its timers in the order they fall due, so by then every
# timer due sooner (a widget's next period, say) has had its turn: a case
# shows that something did not happen -- a stopped timer, a cancelled
# redraw -- by waiting for this condition, not for a guessed time.
proc waitPastTimers {ms} {
    set ::ruvexTimersPassed 0
    after $ms {set ::ruvexTimersPassed 1}
    vwait ::ruvexTimersPassed
}

# Runs the event loop until the condition (an expression in the caller's
# scope) holds, for at most a minute, and gives its final value: when the
# server's events and the widgets' timers come is up to a machine that may
# be loaded, so a case waits for what it needs rather than for a time.
proc waitFor {condition} {
    set deadline [expr {[clock milliseconds] + 60000}]
    while {![uplevel 1 [list expr $condition]] && [clock milliseconds] < $deadline} {
        after 10
        update
    }
    uplevel 1 [list expr $condition]
}
