# GL helpers for script tests.  Source after common.tcl:
#     source [file join [file dirname [info script]] .. gl_helpers.tcl]
#
#   testConstraint glx        an offscreen GL context can be made here (a
#                             GLX pbuffer, or with no display an EGL one)
#   testConstraint apitrace   apitrace is installed and usable (not under the
#                             sanitizer runtime, which refuses its libGL load)
#   glContext ?width height?  make a fresh offscreen context current (8-bit
#                             RGBA, 24-bit depth, default 64x64), e.g. before
#                             any widget exists
#   glContextRelease          release and destroy it
#   glPixel x y               {r g b a} of the current read buffer at x y
#                             (needs ruvexgl; loads ruvexutil for the vector)
#   glProgram vertex fragment a linked shader program of the two sources in
#                             the current context; fails with GL's log
#   traceGL script ?setup?    run setup, then script, in a child tclsh under
#                             apitrace; return the GL and GLX calls the script
#                             made, one element per call as `apitrace dump`
#                             writes it without call numbers and argument
#                             names, e.g. "glViewport(0, 0, 400, 400)" or
#                             "glGetError() = GL_NO_ERROR".  The "// fake"
#                             viewport/scissor lines apitrace adds after a
#                             make-current are dropped, and so are EGL's
#                             queries of the current context.  The child has the
#                             same packages, display and these helpers; calls
#                             of setup and of the exit are not returned.  The
#                             script runs top to bottom: `update` in it lets
#                             idle redraws run.  A failing script or setup
#                             makes traceGL fail with the child's message.
#                             apitrace records no pure queries such as
#                             glGetError or glIsEnabled.

namespace eval ::ruvexGL {
    variable here [file dirname [file normalize [info script]]]
    variable helperLib [file join $::env(RUVEX_BUILD_DIR) tests libruvextestglx.so]
    variable apitrace [auto_execok apitrace]
    variable begin ruvex-trace-begin
    variable end ruvex-trace-end
}

proc ::ruvexGL::loadHelper {} {
    variable helperLib
    if {[info commands ::testGLContext] eq ""} {
        load $helperLib Ruvextestglx
    }
}

# With no display (a file run offscreen, see run_tcltest.sh) the context
# is an offscreen one of ruvexgl's, of the same buffers.
proc glContext {{width 64} {height 64}} {
    if {![info exists ::env(DISPLAY)]} {
        package require ruvexgl
        glContextRelease
        set ::ruvexGL::offscreen [ruvexglContext create -width $width -height $height \
                                      -alpha 1 -depth 1]
        return
    }
    ::ruvexGL::loadHelper
    testGLContext $width $height
}

proc glContextRelease {} {
    if {![info exists ::env(DISPLAY)]} {
        if {[info exists ::ruvexGL::offscreen]} {
            catch {$::ruvexGL::offscreen destroy}
            unset ::ruvexGL::offscreen
        }
        return
    }
    ::ruvexGL::loadHelper
    testGLRelease
}

proc glPixel {x y} {
    package require ruvexutil
    set v [new_GLubyte 4]
    glPixelStorei $::GL_PACK_ALIGNMENT 1
    glReadPixels $x $y 1 1 $::GL_RGBA $::GL_UNSIGNED_BYTE $v
    set rgba {}
    for {set i 0} {$i < 4} {incr i} {
        lappend rgba [GLubyte_getitem $v $i]
    }
    delete_GLubyte $v
    return $rgba
}

proc glProgram {vertex fragment} {
    set program [glCreateProgram]
    set ok [new_GLint 1]
    foreach {type source} [list $::GL_VERTEX_SHADER $vertex $::GL_FRAGMENT_SHADER $fragment] {
        set shader [glCreateShader $type]
        glShaderSource $shader 1 [list $source] NULL
        glCompileShader $shader
        glGetShaderiv $shader $::GL_COMPILE_STATUS $ok
        if {![GLint_getitem $ok 0]} {
            delete_GLint $ok
            error [ruvexGetShaderInfoLog $shader]
        }
        glAttachShader $program $shader
        glDeleteShader $shader
    }
    glLinkProgram $program
    glGetProgramiv $program $::GL_LINK_STATUS $ok
    set linked [GLint_getitem $ok 0]
    delete_GLint $ok
    if {!$linked} {
        error [ruvexGetProgramInfoLog $program]
    }
    return $program
}

proc traceGL {script {setup {}}} {
    variable ::ruvexGL::apitrace
    variable ::ruvexGL::here
    variable ::ruvexGL::begin
    variable ::ruvexGL::end

    if {[namespace exists ::tcltest]} {
        set tmp [::tcltest::temporaryDirectory]
    } elseif {[info exists ::env(TMPDIR)]} {
        set tmp $::env(TMPDIR)
    } else {
        set tmp /tmp
    }
    set dir [file join $tmp ruvex-trace-[pid]-[incr ::ruvexGL::count]]
    file mkdir $dir
    set child [file join $dir child.tcl]
    set trace [file join $dir child.trace]
    set errors [file join $dir stderr]

    set f [open $child w]
    puts $f [list source [file join $here gl_helpers.tcl]]
    puts $f [list ::ruvexGL::runChild $setup $script $begin $end]
    close $f

    # With no display the child's context is an EGL one.
    set api [expr {[info exists ::env(DISPLAY)] ? {} : {-a egl}}]
    set code [catch {
        exec {*}$apitrace trace {*}$api -o $trace [info nameofexecutable] $child \
            2> $errors < /dev/null
    } message]
    set f [open $errors]
    set childErrors [read $f]
    close $f
    if {$code} {
        file delete -force $dir
        if {[regexp -line {^ruvex-trace-error: (.*)$} $childErrors -> why]} {
            return -code error [string map {\\n \n} $why]
        }
        return -code error "traced child failed: $message\n$childErrors"
    }

    set dump [exec {*}$apitrace dump --call-nos=no --arg-names=no --multiline=no \
                  --color=never $trace 2>@1]
    file delete -force $dir

    set calls {}
    set inside 0
    foreach line [split $dump \n] {
        if {[string match "glStringMarkerGREMEDY(*\"$begin\")" $line]} {
            set inside 1
        } elseif {[string match "glStringMarkerGREMEDY(*\"$end\")" $line]} {
            break
        } elseif {$inside && $line ne "" && ![string match "*// fake" $line]
                  && ![string match "eglGetCurrent*" $line]} {
            lappend calls $line
        }
    }
    return $calls
}

# In the traced child: set up, mark, run the script, mark, exit.  Errors
# go to stderr on one line that traceGL knows.
proc ::ruvexGL::runChild {setup script begin end} {
    if {[info exists ::env(TCLLIBPATH)]} {
        foreach dir $::env(TCLLIBPATH) {
            if {$dir ni $::auto_path} {lappend ::auto_path $dir}
        }
    }
    ::ruvexGL::loadHelper
    foreach {what body} [list setup $setup script $script] {
        if {$what eq "script"} {testGLMarker $begin}
        if {[catch {uplevel #0 $body} message]} {
            puts stderr "ruvex-trace-error: [string map {\n \\n} $message]"
            exit 1
        }
    }
    testGLMarker $end
    exit 0
}

if {[namespace exists ::tcltest]} {
    # apitrace loads libGL with RTLD_DEEPBIND, which a preloaded sanitizer
    # runtime refuses: call streams are checked by the normal build.
    requiredConstraint apitraceInstalled "apitrace on PATH" {$::ruvexGL::apitrace ne ""}
    ::tcltest::testConstraint apitrace [expr {[::tcltest::testConstraint apitraceInstalled]
        && [::tcltest::testConstraint notSanitized]}]
    requiredConstraint glx "an OpenGL context on the X server" {![catch {glContext; glContextRelease}]}
}
