# Offscreen frame cost: the frame (clear, 10000 triangles drawn from a
# buffer by one call, read 512 x 512 RGBA into a vector) from Tcl in a
# ruvexglContext, beside the same frame in a C program using EGL
# directly (the peer, run in the same run), and in a 512 x 512 pelm
# widget on Xvfb (read from its back buffer, then swapped).  Best of
# several runs of many frames, each after a warm-up run; the Tcl and C
# runs alternate.
#   TCLLIBPATH=build tclsh bench/offscreen.tcl build/bench/offscreen_peer ?frames? ?runs?
#   (the script runs itself under xvfb-run for the widget's row)
package require ruvexutil
package require ruvexgl

set peer [lindex $argv 0]
set frames [expr {[llength $argv] > 1 ? [lindex $argv 1] : 50}]
set runs [expr {[llength $argv] > 2 ? [lindex $argv 2] : 5}]
set size 512
set columns 100
set rows 50

# The program and the grid of the peer, in the current context.
proc setup {} {
    global columns rows program
    set program [glCreateProgram]
    foreach {kind source} [list $::GL_VERTEX_SHADER {#version 330 core
layout(location = 0) in vec2 position;
void main() { gl_Position = vec4(position, 0.0, 1.0); }
} $::GL_FRAGMENT_SHADER {#version 330 core
out vec4 colour;
void main() { colour = vec4(1.0, 0.5, 0.0, 1.0); }
}] {
        set shader [glCreateShader $kind]
        glShaderSource $shader 1 [list $source] NULL
        glCompileShader $shader
        glAttachShader $program $shader
    }
    glLinkProgram $program
    set corners {}
    for {set row 0} {$row < $rows} {incr row} {
        for {set column 0} {$column < $columns} {incr column} {
            # As the peer computes them, in single precision.
            set x0 [expr {-1.0 + 2.0 * $column / $columns}]
            set x1 [expr {$x0 + 1.8 / $columns}]
            set y0 [expr {-1.0 + 2.0 * $row / $rows}]
            set y1 [expr {$y0 + 1.8 / $rows}]
            lappend corners $x0 $y0 $x1 $y0 $x1 $y1 $x0 $y0 $x1 $y1 $x0 $y1
        }
    }
    set v [ruvexVectorFromList GLfloat $corners]
    set id [new_GLuint 1]
    glGenVertexArrays 1 $id
    glBindVertexArray [GLuint_getitem $id 0]
    glGenBuffers 1 $id
    glBindBuffer $::GL_ARRAY_BUFFER [GLuint_getitem $id 0]
    glBufferData $::GL_ARRAY_BUFFER [expr {4 * [llength $corners]}] $v $::GL_STATIC_DRAW
    glVertexAttribPointer 0 2 $::GL_FLOAT $::GL_FALSE 0 NULL
    glEnableVertexAttribArray 0
    delete_GLfloat $v
    delete_GLuint $id
}

proc draw {} {
    glViewport 0 0 $::size $::size
    glClearColor 0.1 0.1 0.2 1
    glClear $::GL_COLOR_BUFFER_BIT
    glUseProgram $::program
    glDrawArrays $::GL_TRIANGLES 0 [expr {$::columns * $::rows * 6}]
}

# Best milliseconds per frame of runs runs of frames frames of script.
proc best {script} {
    set best Inf
    for {set run 0} {$run <= $::runs} {incr run} {
        set start [clock microseconds]
        for {set i 0} {$i < $::frames} {incr i} {
            uplevel #0 $script
        }
        set ms [expr {([clock microseconds] - $start) / 1000.0 / $::frames}]
        if {$run > 0 && $ms < $best} {
            set best $ms
        }
    }
    return $best
}

set pixels [new_GLubyte [expr {$size * $size * 4}]]

# The widget's row: this script again, on an X server of its own.
if {$peer eq "-widget"} {
    package require Tk
    package require ruvexpelm
    pelm .w -width $size -height $size -double true -glversion 3.3 -profile core \
        -createproc {apply {w setup}}
    pack .w
    update
    .w makecurrent
    glPixelStorei $GL_PACK_ALIGNMENT 1
    puts [best {
        draw
        glReadPixels 0 0 $size $size $GL_RGBA $GL_UNSIGNED_BYTE $pixels
        .w swapbuffers
    }]
    exit 0
}

# The Tcl runs and the peer's alternate, so that a load that comes and
# goes on the machine meets both alike.
set context [ruvexglContext create -width $size -height $size -glversion 3.3 -profile core]
setup
set tcl Inf
set c Inf
set rounds $runs
set runs 1
for {set round 0} {$round < $rounds} {incr round} {
    set ms [best {draw; $context read $pixels}]
    set tcl [expr {min($tcl, $ms)}]
    lassign [exec $peer $frames 1] ms peerCentre
    set c [expr {min($c, $ms)}]
}
set runs $rounds
# The read gives rows top first: the peer's centre row is counted from the bottom.
set centre [GLubyte_getitem $pixels [expr {(($size - 1 - $size / 2) * $size + $size / 2) * 4}]]
$context destroy

if {[catch {exec xvfb-run -a -s "-screen 0 1024x768x24" [info nameofexecutable] [info script] \
                 -widget $frames $runs} widget]} {
    set widget NaN
}

puts "Frame: clear, [expr {$columns * $rows * 2}] triangles, read ${size}x$size RGBA;\
    best of $runs runs of $frames frames (llvmpipe)"
puts [format "%-36s %10s %10s %8s" "" ms/frame frames/s "vs C"]
foreach {what ms} [list "C program, EGL directly" $c "Tcl, ruvexglContext" $tcl \
                       "Tcl, pelm widget on Xvfb" $widget] {
    puts [format "%-36s %10.3f %10.1f %8.2f" $what $ms [expr {1000.0 / $ms}] [expr {$ms / $c}]]
}
if {$centre != $peerCentre} {
    puts "warning: the frames differ (red at the centre: Tcl $centre, C $peerCentre)"
}
